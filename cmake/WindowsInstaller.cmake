# The Windows installer, OstrelSetup-<version>.exe at the top of the build tree,
# made with NSIS (Debian's nsis, makensis) from packaging/windows/Ostrel.nsi. It
# installs a copy of Ostrel.exe without its debugging information.
find_program(OSTREL_MAKENSIS makensis)
if(NOT OSTREL_MAKENSIS)
  message(STATUS "makensis not found: no installer (Debian package nsis; "
                 "scripts/install-deps.sh --windows installs it)")
  return()
endif()

# The installer makes the drop folder that the program has built in, and looks
# for running copies by the window class the program registers.
string(REGEX REPLACE "\\\\$" "" _installer_drop_folder "${OSTREL_DROP_FOLDER}")
file(STRINGS ${PROJECT_SOURCE_DIR}/src/config/OstrelConstants.h.in _class_line
     REGEX "kMainWindowClass = ")
string(REGEX MATCH "\"([^\"]+)\"" _ "${_class_line}")
set(_installer_window_class "${CMAKE_MATCH_1}")
if(NOT _installer_window_class)
  message(FATAL_ERROR "kMainWindowClass not found in src/config/OstrelConstants.h.in")
endif()

set(OSTREL_INSTALLER ${CMAKE_BINARY_DIR}/OstrelSetup-${PROJECT_VERSION}.exe)
set(OSTREL_INSTALLED_PROGRAM ${CMAKE_BINARY_DIR}/installer/Ostrel.exe)
set(_installer_script ${PROJECT_SOURCE_DIR}/packaging/windows/Ostrel.nsi)

add_custom_command(OUTPUT ${OSTREL_INSTALLED_PROGRAM}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/installer
  COMMAND ${CMAKE_STRIP} -o ${OSTREL_INSTALLED_PROGRAM} $<TARGET_FILE:Ostrel>
  DEPENDS Ostrel
  COMMENT "Stripping Ostrel.exe for the installer"
  VERBATIM)
# Makes the installer `output` of Ostrel.exe as version `version` (three numbers).
function(ostrel_add_installer target output version)
  add_custom_command(OUTPUT ${output}
    # -WX: a warning of makensis fails the build. -V2: warnings and errors only.
    COMMAND ${OSTREL_MAKENSIS} -V2 -WX -INPUTCHARSET UTF8
            -DVERSION=${version}
            -DVERSION_QUAD=${version}.0
            -DPROGRAM=${OSTREL_INSTALLED_PROGRAM}
            -DICON=${PROJECT_SOURCE_DIR}/assets/icon48.ico
            -DDROP_FOLDER=${_installer_drop_folder}
            -DWINDOW_CLASS=${_installer_window_class}
            -DOUTFILE=${output}
            ${_installer_script}
    DEPENDS ${_installer_script} ${OSTREL_INSTALLED_PROGRAM} ${PROJECT_SOURCE_DIR}/assets/icon48.ico
    COMMENT "Making ${output}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

ostrel_add_installer(ostrel_installer ${OSTREL_INSTALLER}
  ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
