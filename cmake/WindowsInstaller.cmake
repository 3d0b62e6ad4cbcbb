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

# Signing, when a certificate is given (scripts/package-windows.sh sets these
# from its options or environment): Ostrel.exe, Uninstall.exe and Setup.
set(OSTREL_SIGN_CERT "" CACHE FILEPATH
    "PEM certificate chain to sign the Windows programs with (with OSTREL_SIGN_KEY)")
set(OSTREL_SIGN_KEY "" CACHE FILEPATH "PEM private key of OSTREL_SIGN_CERT")
set(OSTREL_SIGN_PFX "" CACHE FILEPATH "PKCS#12 file to sign the Windows programs with")
set(OSTREL_SIGN_PASSWORD_FILE "" CACHE FILEPATH "File holding the password of OSTREL_SIGN_PFX")
set(OSTREL_SIGN_TIMESTAMP "" CACHE STRING "RFC 3161 timestamp server for the signatures")

# Writes `script`, a command that signs the file it is given with the
# sign-windows.sh options `ARGN`, for makensis's !finalize and !uninstfinalize.
function(ostrel_write_sign_script script)
  set(_arguments "")
  foreach(_argument IN LISTS ARGN)
    string(REPLACE "'" "'\\''" _argument "${_argument}")
    string(APPEND _arguments " '${_argument}'")
  endforeach()
  file(WRITE ${script} "#!/bin/sh\nexec '${PROJECT_SOURCE_DIR}/scripts/sign-windows.sh'${_arguments} \"$@\"\n")
  file(CHMOD ${script} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
       GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()

set(OSTREL_SIGN_SCRIPT "")
set(_sign_options "")
if(OSTREL_SIGN_CERT OR OSTREL_SIGN_PFX)
  find_program(OSTREL_OSSLSIGNCODE osslsigncode)
  if(NOT OSTREL_OSSLSIGNCODE)
    message(FATAL_ERROR "Signing needs osslsigncode (scripts/install-deps.sh --windows)")
  endif()
  if(OSTREL_SIGN_PFX)
    set(_sign_options --pfx ${OSTREL_SIGN_PFX})
    if(OSTREL_SIGN_PASSWORD_FILE)
      list(APPEND _sign_options --password-file ${OSTREL_SIGN_PASSWORD_FILE})
    endif()
  elseif(OSTREL_SIGN_KEY)
    set(_sign_options --cert ${OSTREL_SIGN_CERT} --key ${OSTREL_SIGN_KEY})
  else()
    message(FATAL_ERROR "OSTREL_SIGN_CERT needs OSTREL_SIGN_KEY")
  endif()
  if(OSTREL_SIGN_TIMESTAMP)
    list(APPEND _sign_options --timestamp ${OSTREL_SIGN_TIMESTAMP})
  endif()
  set(OSTREL_SIGN_SCRIPT ${CMAKE_BINARY_DIR}/installer/sign.sh)
  ostrel_write_sign_script(${OSTREL_SIGN_SCRIPT} ${_sign_options})
endif()

# Changes (only) when the signing does, so that turning it on or off remakes
# the programs and installers.
set(OSTREL_SIGN_STAMP ${CMAKE_BINARY_DIR}/installer/signing.txt)
file(CONFIGURE OUTPUT ${OSTREL_SIGN_STAMP} CONTENT "${_sign_options}\n")

set(OSTREL_INSTALLER ${CMAKE_BINARY_DIR}/OstrelSetup-${PROJECT_VERSION}.exe)
set(OSTREL_INSTALLED_PROGRAM ${CMAKE_BINARY_DIR}/installer/Ostrel.exe)
set(_installer_script ${PROJECT_SOURCE_DIR}/packaging/windows/Ostrel.nsi)

# Setup's texts in the languages of po/LINGUAS (cmake/Translations.cmake), from
# the English of InstallerTexts.nsh and the catalogs' translations of it.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(_installer_texts_source ${PROJECT_SOURCE_DIR}/packaging/windows/InstallerTexts.nsh)
set(_installer_texts ${CMAKE_CURRENT_BINARY_DIR}/generated/InstallerTexts.nsh)
set(_installer_po)
foreach(language IN LISTS OSTREL_LANGUAGES)
  list(APPEND _installer_po ${PROJECT_SOURCE_DIR}/po/${language}.po)
endforeach()
add_custom_command(OUTPUT ${_installer_texts}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/installer-texts.py nsh
          ${_installer_texts_source} ${_installer_texts} ${PROJECT_SOURCE_DIR}/po
          ${OSTREL_LANGUAGES}
  DEPENDS ${_installer_texts_source} ${_installer_po} ${PROJECT_SOURCE_DIR}/po/LINGUAS
          ${PROJECT_SOURCE_DIR}/scripts/installer-texts.py
  COMMENT "Translating Setup's texts"
  VERBATIM)

# Setup's and the uninstaller's icon: every size Ostrel.exe's icon holds, so
# that the shell never scales a 48 px picture (large icons, 150 %, 200 %).
include(${PROJECT_SOURCE_DIR}/cmake/WindowsIcon.cmake)
set(OSTREL_SETUP_ICON ${CMAKE_CURRENT_BINARY_DIR}/generated/Setup.ico)
set(_icon_images)
foreach(image IN LISTS OSTREL_ICON_IMAGES)
  string(REGEX REPLACE "^[0-9]+:" "" file "${image}")
  list(APPEND _icon_images ${PROJECT_SOURCE_DIR}/assets/${file})
endforeach()
add_custom_command(OUTPUT ${OSTREL_SETUP_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/make-icon.py ${OSTREL_SETUP_ICON}
          ${_icon_images}
  DEPENDS ${_icon_images} ${PROJECT_SOURCE_DIR}/scripts/make-icon.py
  COMMENT "Making Setup's icon"
  VERBATIM)
add_custom_target(ostrel_setup_icon DEPENDS ${OSTREL_SETUP_ICON})

# Writes `program`, the copy of Ostrel.exe an installer carries: stripped and,
# with a sign script (see ostrel_write_sign_script), signed.
function(ostrel_add_installed_program program sign_script)
  get_filename_component(_folder ${program} DIRECTORY)
  set(_sign "")
  if(sign_script)
    set(_sign COMMAND ${sign_script} ${program})
  endif()
  add_custom_command(OUTPUT ${program}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_folder}
    COMMAND ${CMAKE_STRIP} -o ${program} $<TARGET_FILE:Ostrel>
    ${_sign}
    DEPENDS Ostrel ${sign_script} ${OSTREL_SIGN_STAMP}
    COMMENT "Stripping Ostrel.exe for the installer"
    VERBATIM)
endfunction()
ostrel_add_installed_program(${OSTREL_INSTALLED_PROGRAM} "${OSTREL_SIGN_SCRIPT}")

# Makes the installer `output` of Ostrel.exe as version `version` (three
# numbers). Options: PROGRAM, the copy of Ostrel.exe to carry (the build's
# OSTREL_INSTALLED_PROGRAM when not given); SIGN, a sign script for the
# uninstaller and Setup (OSTREL_SIGN_SCRIPT's, if any, when not given).
function(ostrel_add_installer target output version)
  cmake_parse_arguments(PARSE_ARGV 3 _arg "" "PROGRAM;SIGN" "")
  if(NOT _arg_PROGRAM)
    set(_arg_PROGRAM ${OSTREL_INSTALLED_PROGRAM})
  endif()
  if(NOT DEFINED _arg_SIGN)
    set(_arg_SIGN "${OSTREL_SIGN_SCRIPT}")
  endif()
  set(_sign_define "")
  if(_arg_SIGN)
    set(_sign_define -DSIGN=${_arg_SIGN})
  endif()
  set(_icon ${OSTREL_SETUP_ICON})
  # Uninstall.exe, which the installer carries.
  set(_uninstall_exe ${CMAKE_CURRENT_BINARY_DIR}/${target}-Uninstall.exe)
  set(_uninstall_script ${PROJECT_SOURCE_DIR}/packaging/windows/Uninstall.nsi)
  add_custom_command(OUTPUT ${_uninstall_exe}
    COMMAND ${OSTREL_MAKENSIS} -V2 -WX -INPUTCHARSET UTF8
            -DVERSION=${version}
            -DVERSION_QUAD=${version}.0
            -DICON=${_icon}
            -DOUTFILE=${_uninstall_exe}
            ${_sign_define}
            ${_uninstall_script}
    DEPENDS ${_uninstall_script} ${_arg_SIGN} ${OSTREL_SIGN_STAMP} ${_icon}
    COMMENT "Making ${_uninstall_exe}"
    VERBATIM)
  add_custom_command(OUTPUT ${output}
    # -WX: a warning of makensis fails the build. -V2: warnings and errors only.
    COMMAND ${OSTREL_MAKENSIS} -V2 -WX -INPUTCHARSET UTF8
            -DVERSION=${version}
            -DVERSION_QUAD=${version}.0
            -DPROGRAM=${_arg_PROGRAM}
            -DICON=${_icon}
            -DUNINSTALL_EXE=${_uninstall_exe}
            -DDROP_FOLDER=${_installer_drop_folder}
            -DWINDOW_CLASS=${_installer_window_class}
            -DOUTFILE=${output}
            -DTEXTS=${_installer_texts}
            ${_sign_define}
            ${_installer_script}
    DEPENDS ${_installer_script} ${_arg_PROGRAM} ${_arg_SIGN} ${OSTREL_SIGN_STAMP}
            ${_icon} ${_uninstall_exe} ${_installer_texts}
    COMMENT "Making ${output}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
  add_dependencies(${target} ostrel_setup_icon)
endfunction()

ostrel_add_installer(ostrel_installer ${OSTREL_INSTALLER}
  ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
