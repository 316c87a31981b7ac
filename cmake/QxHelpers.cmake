# Each folder under src/ is one static library named after the folder.
# Sources are collected from the folder so that adding a module is adding its files.
#   qx_add_library(<name> PUBLIC <deps>... PRIVATE <deps>...)
# PUBLIC: what the library's headers include, so its users need it too; PRIVATE: what
# only its sources use. DEPS is the older spelling of PUBLIC. tools/check-includes.sh
# reads these calls and fails when a file includes a library or Qt module that is not
# reachable this way.
function(qx_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC;PRIVATE" ${ARGN})
  list(APPEND ARG_PUBLIC ${ARG_DEPS})
  file(GLOB _sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER _sources INCLUDE REGEX "\\.cpp$|\\.h$|\\.qrc$")
  set(_has_code FALSE)
  foreach(_s ${_sources})
    if(_s MATCHES "\\.cpp$")
      set(_has_code TRUE)
    endif()
  endforeach()
  if(NOT _has_code)
    # A folder without code yet: still a target, so that users can link it.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC} ${ARG_PRIVATE})
    return()
  endif()
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

# One QtTest program per tst_*.cpp file of a test folder. Every program links the
# library of its folder, the test support library and whatever else the folder names.
function(qx_add_test_folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  get_filename_component(_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  # tests_<folder> builds the folder's programs alone (the sanitizer run uses it).
  add_custom_target(tests_${_folder})
  foreach(_src ${_tests})
    get_filename_component(_name ${_src} NAME_WE)
    set(_target ${_folder}_${_name})
    add_executable(${_target} ${_src})
    target_link_libraries(${_target} PRIVATE qxtestsupport ${ARG_LIBS} Qt6::Test)
    target_compile_definitions(${_target} PRIVATE
      QX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      QX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
    add_dependencies(tests_${_folder} ${_target})
    add_test(NAME ${_folder}.${_name} COMMAND ${_target})
    set_tests_properties(${_folder}.${_name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false"
      LABELS ${_folder} TIMEOUT 300)
  endforeach()
endfunction()
