# The installation: the program folder as the build assembles it, under the prefix
# (default /opt/reportdata), a launcher in bin/, and the desktop entry, icon, AppStream
# metadata and case-file type under share/. A system installation under /opt also puts
# the launcher on the PATH and the desktop files where desktops look (/usr/bin,
# /usr/share); an installation elsewhere (a user's own prefix, a test) writes nothing
# outside its prefix. The installed program folder is read-only for its users, so the
# program runs in its installed mode there (src/platform/utProgramFiles.h).
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /opt/reportdata CACHE PATH "Installation prefix (the program folder)" FORCE)
endif()

install(TARGETS ReportData mdbimport-tool review-server RUNTIME DESTINATION .)
install(TARGETS dc1 dc2 dc3 LIBRARY DESTINATION .)
install(FILES ${QX_PROGRAM_DIR}/ReportData.MDB ${QX_PROGRAM_DIR}/help.jpg ${QX_PROGRAM_DIR}/20803.xml
              ${QX_PROGRAM_DIR}/ReportDataReceipt.rtf ${QX_PROGRAM_DIR}/ReportDataUnPassReceipt.rtf
        DESTINATION .)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/src/app/reportdata DESTINATION bin)

set(_desktop ${PROJECT_SOURCE_DIR}/src/app/ReportData.desktop)
set(_icon ${PROJECT_SOURCE_DIR}/src/shell/icons/ReportData.svg)
set(_metainfo ${PROJECT_SOURCE_DIR}/packaging/example.landfiling.ReportData.metainfo.xml)
set(_mime ${PROJECT_SOURCE_DIR}/packaging/ReportData-mime.xml)
install(FILES ${_desktop} DESTINATION share/applications)
install(FILES ${_icon} DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${_metainfo} DESTINATION share/metainfo)
install(FILES ${_mime} DESTINATION share/mime/packages RENAME ReportData.xml)
# file(INSTALL) puts DESTDIR (the package's staging folder) before its destination
# itself; the link needs it spelled out.
install(CODE "
if(CMAKE_INSTALL_PREFIX MATCHES \"^/opt/\")
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}/usr/bin\")
  message(STATUS \"Linking: \$ENV{DESTDIR}/usr/bin/reportdata\")
  file(CREATE_LINK \"\${CMAKE_INSTALL_PREFIX}/bin/reportdata\" \"\$ENV{DESTDIR}/usr/bin/reportdata\" SYMBOLIC)
  file(INSTALL \"${_desktop}\" DESTINATION /usr/share/applications)
  file(INSTALL \"${_icon}\" DESTINATION /usr/share/icons/hicolor/scalable/apps)
  file(INSTALL \"${_metainfo}\" DESTINATION /usr/share/metainfo)
  file(INSTALL \"${_mime}\" DESTINATION /usr/share/mime/packages RENAME ReportData.xml)
endif()
")

# The Debian package: cpack -G DEB --config <build>/packaging/CPackConfig.cmake gives
# <build>/reportdata_<version>_<arch>.deb. CPack's configuration lives in a folder of its
# own: in the build folder itself it would reserve the target name "package", which is
# our data-package library's.
set(CPACK_PACKAGE_NAME reportdata)
set(CPACK_PACKAGE_VENDOR "Norvalis")
set(CPACK_PACKAGE_CONTACT "ReportData maintainers <reportdata@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Land-resources electronic filing client (电子报件平台)")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/reportdata)
set(CPACK_INSTALL_PREFIX /opt/reportdata)
# DESTDIR staging, so that the links and files under /usr land in the package.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Prepares land-resources cases (input sheets, document pages, printed forms),\n packs them into data packages and files them with the provincial review service.")
# The libraries the programs link come from dpkg-shlibdeps; what is only loaded at run
# time is named here: Qt's SQLite driver, image formats and platform plug-ins, Qt's own
# Chinese texts, a Chinese font, LibreOffice Writer for templates and receipts, and
# SANE's scanner drivers.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${QX_OFFICE_PROGRAM_DIR})
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, qt6-qpa-plugins, qt6-image-formats-plugins, libqt6svg6, qt6-translations-l10n, fonts-noto-cjk | fonts-wqy-zenhei, libreoffice-writer-nogui | libreoffice-writer, libsane1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "sane-utils, cups-client")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_OUTPUT_CONFIG_FILE ${CMAKE_BINARY_DIR}/packaging/CPackConfig.cmake)
set(CPACK_SOURCE_OUTPUT_CONFIG_FILE ${CMAKE_BINARY_DIR}/packaging/CPackSourceConfig.cmake)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
