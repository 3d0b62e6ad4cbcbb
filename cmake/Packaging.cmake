# What `cmake --install` puts where, and the Debian packages `cpack` makes from it.
#
# Two components, one package each: `launcher` (package ostrel: the program, its
# menu entry, icons, and scripts for the drop folder) and `localapp` (package ostrel-localapp:
# the stand-in local web application), since a real installation brings its own
# local web application.
include(GNUInstallDirs)

# A sanitizer build has neither the launcher nor the stand-in.
if(OSTREL_SANITIZE)
  return()
endif()

install(TARGETS ostrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT launcher)
if(TARGET ostrel_browser_webkitgtk)
  install(TARGETS ostrel_browser_webkitgtk LIBRARY DESTINATION ${OSTREL_ENGINE_MODULE_DIR}
          COMPONENT launcher)
endif()
install(TARGETS ostrel-localapp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT localapp)

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

# ---- desktop integration ----
# The entry with its translations (cmake/Translations.cmake).
install(FILES ${OSTREL_DESKTOP_FILE}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT launcher)
# Every size a desktop commonly asks for, drawn or made from the drawing
# (scripts/make-icon-images.sh), and the drawing itself for any other size.
foreach(image 16:icon-16.png 24:icon-24.png 32:icon32.png 48:icon48.png 64:icon-64.png
              128:icon128.png 256:icon-256.png)
  string(REPLACE ":" ";" image "${image}")
  list(GET image 0 size)
  list(GET image 1 file)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/${file}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ostrel.png COMPONENT launcher)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/assets/logo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ostrel.svg COMPONENT launcher)

# ---- the drop folder ----
# The launcher copies dropped files into it but never creates it. The package's
# maintainer scripts make it (mode 1777) and remove it when it is empty; why
# they and not the package's file list: packaging/debian/postrm.in. Reasons for
# the mode: README, "Install".
foreach(script postinst postrm)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/${script}.in
                 ${CMAKE_CURRENT_BINARY_DIR}/packaging/debian/${script} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
endforeach()

# ---- documentation: manual pages, and what every Debian package carries ----
set(_compressed_dir ${CMAKE_CURRENT_BINARY_DIR}/packaging)
set(_compressed)
foreach(source changelog man/ostrel.1 man/ostrel-localapp.1)
  get_filename_component(name ${source} NAME)
  set(out ${_compressed_dir}/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_compressed_dir}
    # -n: no name or time stamp in the archive, so that builds are reproducible.
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/${source} > ${out}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${source}
    COMMENT "Compressing packaging/${source}")
  list(APPEND _compressed ${out})
endforeach()
add_custom_target(ostrel_packaging_docs ALL DEPENDS ${_compressed})

install(FILES ${_compressed_dir}/ostrel.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT launcher)
install(FILES ${_compressed_dir}/ostrel-localapp.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT localapp)
foreach(component_package "launcher:ostrel" "localapp:ostrel-localapp")
  string(REPLACE ":" ";" component_package "${component_package}")
  list(GET component_package 0 component)
  list(GET component_package 1 package)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${_compressed_dir}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

# ---- Debian packages ----
set(OSTREL_PACKAGE_MAINTAINER "Ostrel developers <packages@ostrel.example>"
    CACHE STRING "Maintainer field of the Debian packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ostrel)
set(CPACK_PACKAGE_VENDOR "Ostrel")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's synopsis is the first line of its own description below; the
# project's summary would otherwise be put in front of both.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL launcher localapp)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${OSTREL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends from the libraries the binaries load (dpkg-shlibdeps, from dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_LAUNCHER_PACKAGE_NAME ostrel)
set(CPACK_DEBIAN_LAUNCHER_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_LAUNCHER_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/packaging/debian/postinst
    ${CMAKE_CURRENT_BINARY_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_LAUNCHER_DESCRIPTION
    "desktop window of the Ostrel application
Ostrel is delivered as a local web application served on this computer at
http://127.0.0.1:1200. This package is its desktop window: it shows the
application's pages, opens local files and call links with the desktop's
programs, and copies files dropped on the window into the drop folder
${OSTREL_DROP_FOLDER} for the application to import.
.
The local web application itself is not part of this package.")

set(CPACK_DEBIAN_LOCALAPP_PACKAGE_NAME ostrel-localapp)
set(CPACK_DEBIAN_LOCALAPP_PACKAGE_SECTION web)
set(CPACK_DEBIAN_LOCALAPP_DESCRIPTION
    "stand-in for the Ostrel local web application
A small web server on 127.0.0.1:1200 that answers the addresses the Ostrel
launcher relies on, with demo pages for everything the launcher handles. For
demonstrations and tests where the real local web application is not
installed; start it with ostrel-localapp.")

# A package's launcher copies into the drop folder it was built with, and its
# scripts create that folder: one from a test build would do both with a folder
# of that build's tree.
if(NOT DEFINED _drop_default)
  message(FATAL_ERROR "Packaging.cmake needs the default drop folder (_drop_default)")
endif()
set(CPACK_OSTREL_DROP_FOLDER "${OSTREL_DROP_FOLDER}")
set(CPACK_OSTREL_DEFAULT_DROP_FOLDER "${_drop_default}")
set(CPACK_OSTREL_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/changelog)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackagingCheck.cmake)

include(CPack)
