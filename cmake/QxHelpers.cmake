# Each folder under src/ is one static library named after the folder.
# Sources are collected from the folder so that adding a module is adding its files.
function(qx_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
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
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# One QtTest program per tst_*.cpp file of a test folder. Every program links the
# library of its folder, the test support library and whatever else the folder names.
function(qx_add_test_folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  get_filename_component(_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  foreach(_src ${_tests})
    get_filename_component(_name ${_src} NAME_WE)
    set(_target ${_folder}_${_name})
    add_executable(${_target} ${_src})
    target_link_libraries(${_target} PRIVATE qxtestsupport ${ARG_LIBS} Qt6::Test)
    target_compile_definitions(${_target} PRIVATE
      QX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      QX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
    add_test(NAME ${_folder}.${_name} COMMAND ${_target})
    set_tests_properties(${_folder}.${_name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false"
      LABELS ${_folder} TIMEOUT 300)
  endforeach()
endfunction()
