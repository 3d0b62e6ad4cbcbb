; The Windows installer of the Ostrel launcher, OstrelSetup-<version>.exe, made
; by makensis on Linux (cmake/WindowsInstaller.cmake, scripts/package-windows.sh).
; The build defines:
;   VERSION       the project's version ("0.1.0"), as in the Debian package
;   VERSION_QUAD  the same in four numbers ("0.1.0.0") for the version resource
;   PROGRAM       the host path of the Ostrel.exe to install
;   ICON          the host path of the program's icon
;   DROP_FOLDER   the folder Ostrel.exe copies dropped files into, as the program
;                 has it built in but without the trailing backslash
;   WINDOW_CLASS  the class of the launcher's main window
;   OUTFILE       the host path of the installer to write
;
; What it changes on the machine, and why the drop folder's rights are what
; they are: README.md, "Windows installer".

; Ostrel.exe is a 64-bit program, so its installer is one too: it sees the
; 64-bit Program Files, registry and system folder without redirection, and
; it cannot start on a 32-bit Windows, where the program could not run either.
Target amd64-unicode

!include FileFunc.nsh
!include LogicLib.nsh
!include MUI2.nsh
!include Sections.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Ostrel"
!define PUBLISHER "Ostrel"
; The drop folder's rights, given with well-known SIDs, which icacls takes in
; any language of Windows (the group names are translated, the SIDs are not).
;   Users (S-1-5-32-545): read and list the folder and create files in it, on
;     this folder only: no delete-child, no rights on other users' files;
;   CREATOR OWNER (S-1-3-0): modify on each file its creator makes (inherited
;     by files only): whoever drops a file may rename or delete that file.
!define DROP_FOLDER_GRANTS "*S-1-5-32-545:(RX,WD) *S-1-3-0:(OI)(IO)(M)"

Name "Ostrel"
Caption "Ostrel ${VERSION} Setup"
BrandingText "Ostrel ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Ostrel"
; An upgrade goes where the installed version is.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
; One prompt for administrator rights: the folder under Program Files, the
; drop folder's rights and the machine-wide entries all need them.
RequestExecutionLevel admin
ManifestSupportedOS all
SetCompressor /SOLID lzma
; A file that cannot be written (an Ostrel.exe still running in another
; session) is a failed installation, never one skipped silently.
AllowSkipFiles off
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=1033 "ProductName" "Ostrel"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "Ostrel Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright 2025 Ostrel developers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Every step of the installation goes to the details list and to
; install.log in the installation folder, which stays for the administrator.
Var LogFile

!macro Log TEXT
  DetailPrint `${TEXT}`
  FileWrite $LogFile `${TEXT}$\r$\n`
!macroend
!define Log "!insertmacro Log"

; Runs a command line, logs it with its output and exit code, and aborts the
; installation when it does not end with 0.
!macro RunChecked WHAT COMMAND
  ${Log} `Running: ${COMMAND}`
  nsExec::ExecToStack /OEM /TIMEOUT=60000 `${COMMAND}`
  Pop $0
  Pop $1
  ${IfThen} $1 != "" ${|} ${Log} `$1` ${|}
  ${Log} `Exit code: $0`
  ${If} $0 != 0
    ${Log} `Failed: ${WHAT}`
    MessageBox MB_ICONSTOP `Setup could not ${WHAT}.$\r$\n$\r$\n${COMMAND}$\r$\nended with $0:$\r$\n$1$\r$\nThe steps are in $INSTDIR\install.log.` /SD IDOK
    Abort `Setup could not ${WHAT}.`
  ${EndIf}
!macroend

; The machine-wide Start menu and desktop, the 64-bit registry, and
; administrator rights, for the installer and the uninstaller alike.
!macro Prepare
  SetRegView 64
  SetShellVarContext all
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_ICONSTOP "Installing or removing Ostrel needs administrator rights." /SD IDOK
    SetErrorLevel 740  ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
  ; Ostrel.exe cannot be replaced or removed while it runs.
  ${Do}
    FindWindow $0 "${WINDOW_CLASS}" "Ostrel"
    ${IfThen} $0 == 0 ${|} ${Break} ${|}
    ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Ostrel is running. Close its window, then choose Retry." /SD IDCANCEL IDCANCEL`
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${Loop}
!macroend

Section "Ostrel" SectionProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  FileOpen $LogFile "$INSTDIR\install.log" w
  ${Log} "Ostrel ${VERSION} into $INSTDIR"
  File "/oname=Ostrel.exe" "${PROGRAM}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  ${Log} "Installed $INSTDIR\Ostrel.exe and $INSTDIR\Uninstall.exe"

  ; Registered before the drop folder is set up, so that an installation
  ; that fails there can still be removed from Apps and Features.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Ostrel"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Ostrel.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; The program's own files, in KiB; never what users dropped.
  ${GetSize} "$INSTDIR" "/M=*.exe /S=0K /G=0" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  ${Log} "Registered HKLM\${UNINSTALL_KEY} (64-bit view)"

  CreateShortcut "$SMPROGRAMS\Ostrel.lnk" "$INSTDIR\Ostrel.exe" "" "$INSTDIR\Ostrel.exe" 0
  ${Log} "Start menu shortcut $SMPROGRAMS\Ostrel.lnk"

  ; The drop folder is kept across upgrades with whatever is in it; its
  ; rights are set on the folder alone, so files already there keep theirs.
  CreateDirectory "${DROP_FOLDER}"
  ${IfNot} ${FileExists} "${DROP_FOLDER}\*"
    ${Log} "Failed: cannot create the drop folder ${DROP_FOLDER}"
    MessageBox MB_ICONSTOP "Setup could not create the folder ${DROP_FOLDER}." /SD IDOK
    Abort "Setup could not create the drop folder."
  ${EndIf}
  ${Log} "Drop folder ${DROP_FOLDER}"
  !insertmacro RunChecked "let every user drop files into ${DROP_FOLDER}" \
    '"$SYSDIR\icacls.exe" "${DROP_FOLDER}" /grant:r ${DROP_FOLDER_GRANTS}'
  ; The rights as they now are, for the log only.
  nsExec::ExecToStack /OEM /TIMEOUT=60000 '"$SYSDIR\icacls.exe" "${DROP_FOLDER}"'
  Pop $0
  Pop $1
  ${Log} "Rights of the drop folder now:$\r$\n$1"
SectionEnd

Section /o "Desktop shortcut" SectionDesktop
  CreateShortcut "$DESKTOP\Ostrel.lnk" "$INSTDIR\Ostrel.exe" "" "$INSTDIR\Ostrel.exe" 0
  ${Log} "Desktop shortcut $DESKTOP\Ostrel.lnk"
SectionEnd

Function .onInit
  !insertmacro Prepare
  ; /DESKTOP asks a silent installation for the desktop shortcut; an upgrade
  ; keeps the one an earlier installation made.
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/DESKTOP" $1
  ${IfNot} ${Errors}
  ${OrIf} ${FileExists} "$DESKTOP\Ostrel.lnk"
    !insertmacro SelectSection ${SectionDesktop}
  ${EndIf}
FunctionEnd

Function .onInstSuccess
  ${Log} "Done"
  FileClose $LogFile
FunctionEnd

Function .onInstFailed
  FileClose $LogFile
FunctionEnd

Function un.onInit
  !insertmacro Prepare
FunctionEnd

; Removes the program, its shortcuts and its entry. The drop folder and the
; folders above it go only when empty: files that users dropped stay, with
; their folder, and the folder's rights stay with them.
Section "Uninstall"
  Delete /REBOOTOK "$INSTDIR\Ostrel.exe"
  Delete "$INSTDIR\install.log"
  Delete "$SMPROGRAMS\Ostrel.lnk"
  Delete "$DESKTOP\Ostrel.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  Delete "$INSTDIR\Uninstall.exe"

  StrCpy $0 "${DROP_FOLDER}"
  ${Do}
    ${GetRoot} $0 $1
    ${If} $0 == $1
    ${OrIf} $0 == "$1\"
    ${OrIf} $0 == $PROGRAMFILES64
      ${Break}
    ${EndIf}
    ${If} ${FileExists} "$0\*"
      ClearErrors
      RMDir $0
      ${If} ${Errors}
        DetailPrint "Kept $0 and what it holds"
        ${Break}
      ${EndIf}
    ${EndIf}
    ${GetParent} $0 $0
  ${Loop}
  RMDir "$INSTDIR"

  ${If} ${RebootFlag}
    MessageBox MB_ICONINFORMATION "Ostrel.exe is in use; Windows removes it when it restarts." /SD IDOK
  ${EndIf}
SectionEnd
