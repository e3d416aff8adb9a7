# Installation and the Debian package (`make package`): the programs and the delivered files
# under /opt/gatewarden, gatewarden and gatewarden-cli on the PATH (relative links in
# /usr/bin), a desktop entry and its icon. The file per-user-data in /opt/gatewarden makes each
# user's data live in ~/.local/share/gatewarden, since /opt is not writable.

# Unless a prefix is given, `cmake --install` lays files out as the package does.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX "/" CACHE PATH "Installation prefix" FORCE)
endif()

set(GW_OPT_DIR opt/gatewarden)
# Installing and packaging take the programs as built (`make package` builds them first), so
# that a package of the test build does not build every test program.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS gatewarden gatewarden-cli kv60sim RUNTIME DESTINATION ${GW_OPT_DIR})
install(FILES ${GW_PRISTINE_DIR}/Gatewarden.sqb ${GATEWARDEN_APP_DIR}/plex.urf
              ${CMAKE_SOURCE_DIR}/resources/package/per-user-data
        DESTINATION ${GW_OPT_DIR})
install(FILES ${GW_PRISTINE_DIR}/database/dbRecord.sqb DESTINATION ${GW_OPT_DIR}/database)
install(DIRECTORY ${GATEWARDEN_APP_DIR}/locale ${GATEWARDEN_APP_DIR}/html
        DESTINATION ${GW_OPT_DIR})

# Relative links, so that the programs are also found in an unpacked copy of the package.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package-links)
foreach(program gatewarden gatewarden-cli)
  file(CREATE_LINK ../../${GW_OPT_DIR}/${program} ${CMAKE_BINARY_DIR}/package-links/${program}
       SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/package-links/${program} DESTINATION usr/bin)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/package/gatewarden.desktop
        DESTINATION usr/share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/pictures/appIcon.png
        DESTINATION usr/share/icons/hicolor/64x64/apps RENAME gatewarden.png)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gatewarden)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Gatewarden")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Administers a KV60 access-control installation")
set(CPACK_PACKAGE_DESCRIPTION
    "Door controllers on a serial line, cardholders, cards, time rules and access records in a \
local SQLite database; with gatewarden-cli for scripts and kv60sim, a simulator of the line.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Gatewarden developers <gatewarden@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The shared libraries the programs link; Qt's SQLite driver and platform plug-ins are loaded
# at run time and named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_STRIP_FILES ON)
include(CPack)
