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
;   UNINSTALL_EXE the host path of Uninstall.exe (Uninstall.nsi), which runs the
;                 uninstaller that Setup writes as Uninstall.bin and waits for it
; and, when the build signs (OSTREL_SIGN_CERT or OSTREL_SIGN_PFX):
;   SIGN          a command that signs the file it is given, in place
;
; What it changes on the machine, and why the drop folder's rights are what
; they are: docs/WINDOWS.md, "The Windows installer".

; Ostrel.exe is a 64-bit program, so its installer is one too: it sees the
; 64-bit Program Files, registry and system folder without redirection, and
; it cannot start on a 32-bit Windows, where the program could not run either.
Target amd64-unicode

!include FileFunc.nsh
!include LogicLib.nsh
!include MUI2.nsh
!include Sections.nsh
!include TextFunc.nsh
!include WordFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Ostrel"
!define PUBLISHER "Ostrel"
; The embedded browser control renders in the engine's current standards mode
; for a program named here (11001: IE11 edge mode, whatever the doctype);
; without it, in document mode 7. Setup writes it for both registry views, and
; records in the uninstall entry (BrowserEmulation64/32 = 1) the ones it wrote,
; so that the uninstaller removes those and never a value that was there before.
!define EMULATION_KEY "SOFTWARE\Microsoft\Internet Explorer\Main\FeatureControl\FEATURE_BROWSER_EMULATION"
!define EMULATION_MODE 11001
; Setup's exit code when it refuses to replace a newer installed version, as
; Windows Installer's ERROR_PRODUCT_VERSION, which deployment tools know.
!define EXIT_NEWER_INSTALLED 1638
; The drop folder's rights, given with well-known SIDs, which icacls takes in
; any language of Windows (the group names are translated, the SIDs are not).
;   Users (S-1-5-32-545): read and list the folder and create files in it, on
;     this folder only: no delete-child, no rights on other users' files;
;   CREATOR OWNER (S-1-3-0): modify on each file its creator makes (inherited
;     by files only): whoever drops a file may rename or delete that file.
!define DROP_FOLDER_GRANTS "*S-1-5-32-545:(RX,WD) *S-1-3-0:(OI)(IO)(M)"

Name "Ostrel"
Caption "$(TEXT_CAPTION)"
BrandingText "Ostrel ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Ostrel"
; An upgrade goes where the installed version is.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
; One prompt for administrator rights: the folder under Program Files, the
; drop folder's rights and the machine-wide entries all need them.
RequestExecutionLevel admin
ManifestSupportedOS all
; Sharp text at any scale: per monitor where Windows offers it (10 1703 and
; later), else at the system's scale.
ManifestDPIAware true
ManifestDPIAwareness "PerMonitorV2,System"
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

; Signed at build time: Setup itself once it is written, and the uninstaller
; before Setup stores it, so that the Uninstall.bin Setup writes is signed too.
!ifdef SIGN
  !finalize '"${SIGN}" "%1"' = 0
  !uninstfinalize '"${SIGN}" "%1"' = 0
!endif

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "$(TEXT_RUN)"
!define MUI_FINISHPAGE_RUN_FUNCTION RunAsUser
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
; The other languages of po/LINGUAS and every text of Setup's own in each
; (packaging/windows/InstallerTexts.nsh, translated by the catalogs): Setup
; speaks the user's interface language when it has it, else English.
!include "${TEXTS}"

; Every step of the installation goes, in one line for people, to the details
; list and to install.log in the installation folder, which stays for the
; administrator. The commands Setup runs and what they answer go to
; install.log alone, indented under the step they belong to.
Var LogFile

!macro Log TEXT
  DetailPrint `${TEXT}`
  FileWrite $LogFile `${TEXT}$\r$\n`
!macroend
!define Log "!insertmacro Log"

; TEXT, of one line or more, indented into install.log. Uses $9.
!macro Transcript TEXT
  ${TrimNewLines} `${TEXT}` $9
  ${WordReplace} $9 "$\n" "$\n    " "+" $9
  FileWrite $LogFile `    $9$\r$\n`
!macroend
!define Transcript "!insertmacro Transcript"

; Runs a command line, logs it with its output and exit code, and aborts the
; installation when it does not end with 0.
!macro RunChecked FAILURE COMMAND
  ${Transcript} `Running: ${COMMAND}`
  nsExec::ExecToStack /OEM /TIMEOUT=60000 `${COMMAND}`
  Pop $0
  Pop $1
  ${IfThen} $1 != "" ${|} ${Transcript} `$1` ${|}
  ${Transcript} `Exit code: $0`
  ${If} $0 != 0
    ${Log} `Failed: ${FAILURE}`
    MessageBox MB_ICONSTOP `${FAILURE}$\r$\n$\r$\n$1$\r$\n$(TEXT_STEPS_IN_LOG)` /SD IDOK
    Abort `${FAILURE}`
  ${EndIf}
!macroend

; Sets the browser emulation value of Ostrel.exe in one registry view (64 or
; 32) unless a value of someone else's is there, and records whether it is
; Setup's. A value is Setup's when it was missing, or when an earlier Setup
; wrote it and it still holds what Setup writes.
!macro WriteEmulation VIEW
  SetRegView 64
  ReadRegDWORD $2 HKLM "${UNINSTALL_KEY}" "BrowserEmulation${VIEW}"
  SetRegView ${VIEW}
  ; Of a missing value, ReadRegStr gives "" and the error flag; of a DWORD,
  ; its number and the error flag.
  ClearErrors
  ReadRegStr $0 HKLM "${EMULATION_KEY}" "Ostrel.exe"
  ${If} ${Errors}
  ${AndIf} $0 == ""
    WriteRegDWORD HKLM "${EMULATION_KEY}" "Ostrel.exe" ${EMULATION_MODE}
    StrCpy $3 1
    ${Log} "Standards mode for the pages in Ostrel (${VIEW}-bit registry)"
  ${ElseIf} $2 == 1
  ${AndIf} $0 == ${EMULATION_MODE}
    StrCpy $3 1
    ${Log} "Standards mode for the pages in Ostrel (${VIEW}-bit registry, as before)"
  ${Else}
    StrCpy $3 0
    ${Log} "Kept the browser emulation $0 already set for Ostrel.exe (${VIEW}-bit registry)"
  ${EndIf}
  SetRegView 64
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "BrowserEmulation${VIEW}" $3
!macroend

; Removes the browser emulation value of one registry view if Setup wrote it
; and it still holds what Setup wrote.
!macro RemoveEmulation VIEW
  SetRegView 64
  ReadRegDWORD $2 HKLM "${UNINSTALL_KEY}" "BrowserEmulation${VIEW}"
  ${If} $2 == 1
    SetRegView ${VIEW}
    ReadRegDWORD $0 HKLM "${EMULATION_KEY}" "Ostrel.exe"
    ${IfThen} $0 == ${EMULATION_MODE} ${|} DeleteRegValue HKLM "${EMULATION_KEY}" "Ostrel.exe" ${|}
    SetRegView 64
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
    MessageBox MB_ICONSTOP "$(TEXT_NEEDS_ADMIN)" /SD IDOK
    SetErrorLevel 740  ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
  ; Ostrel.exe cannot be replaced or removed while it runs.
  ${Do}
    FindWindow $0 "${WINDOW_CLASS}" "Ostrel"
    ${IfThen} $0 == 0 ${|} ${Break} ${|}
    ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(TEXT_RUNNING)" /SD IDCANCEL IDCANCEL`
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
  File "/oname=Uninstall.exe" "${UNINSTALL_EXE}"
  WriteUninstaller "$INSTDIR\Uninstall.bin"
  ${Log} "Installed Ostrel.exe, Uninstall.exe and Uninstall.bin into $INSTDIR"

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

  ; Ostrel.exe is 64-bit; the 32-bit view serves a 32-bit host of the control
  ; started under the same name.
  !insertmacro WriteEmulation 64
  !insertmacro WriteEmulation 32

  CreateShortcut "$SMPROGRAMS\Ostrel.lnk" "$INSTDIR\Ostrel.exe" "" "$INSTDIR\Ostrel.exe" 0
  ${Log} "Start menu shortcut $SMPROGRAMS\Ostrel.lnk"

  ; The drop folder is kept across upgrades with whatever is in it; its
  ; rights are set on the folder alone, so files already there keep theirs.
  CreateDirectory "${DROP_FOLDER}"
  ${IfNot} ${FileExists} "${DROP_FOLDER}\*"
    ${Log} "Failed: cannot create the drop folder ${DROP_FOLDER}"
    MessageBox MB_ICONSTOP "$(TEXT_NO_DROP_FOLDER)" /SD IDOK
    Abort "$(TEXT_NO_DROP_FOLDER)"
  ${EndIf}
  ${Log} "Drop folder ${DROP_FOLDER}"
  !insertmacro RunChecked "$(TEXT_NO_DROP_RIGHTS)" \
    '"$SYSDIR\icacls.exe" "${DROP_FOLDER}" /grant:r ${DROP_FOLDER_GRANTS}'
  ${Log} "Every user may now drop files into the drop folder"
  ; The rights as they now are, for the log only.
  nsExec::ExecToStack /OEM /TIMEOUT=60000 '"$SYSDIR\icacls.exe" "${DROP_FOLDER}"'
  Pop $0
  Pop $1
  ${Transcript} "Rights of the drop folder now:"
  ${Transcript} "$1"
SectionEnd

Section /o "$(TEXT_SECTION_DESKTOP)" SectionDesktop
  CreateShortcut "$DESKTOP\Ostrel.lnk" "$INSTDIR\Ostrel.exe" "" "$INSTDIR\Ostrel.exe" 0
  ${Log} "Desktop shortcut $DESKTOP\Ostrel.lnk"
SectionEnd

Function .onInit
  !insertmacro Prepare
  Call RefuseDowngrade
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

; A newer installed version stays unless /ALLOWDOWNGRADE is given or, when
; Setup asks, the user says Yes; a silent Setup never asks, and ends with
; EXIT_NEWER_INSTALLED. Versions compare number by number (0.10.0 > 0.9.0).
Function RefuseDowngrade
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  ${IfThen} $0 == "" ${|} Return ${|}
  ${VersionCompare} $0 "${VERSION}" $1
  ${IfThen} $1 != 1 ${|} Return ${|}
  ${GetParameters} $2
  ClearErrors
  ${GetOptions} $2 "/ALLOWDOWNGRADE" $3
  ${IfNot} ${Errors}
    Return
  ${EndIf}
  ${If} ${Cmd} `MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "$(TEXT_NEWER_INSTALLED)" /SD IDNO IDYES`
    Return
  ${EndIf}
  SetErrorLevel ${EXIT_NEWER_INSTALLED}
  Quit
FunctionEnd

; "Run Ostrel" on the Finish page: Setup runs elevated, and the launcher must
; not (its drops and settings belong to the user). Explorer, the user's own
; shell, starts the program with the user's rights.
Function RunAsUser
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\Ostrel.exe"'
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
  !insertmacro RemoveEmulation 64
  !insertmacro RemoveEmulation 32
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; Uninstall.exe, unless it runs, waiting for this: it then goes itself.
  Delete "$INSTDIR\Uninstall.exe"
  Call un.RemoveUninstaller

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
    MessageBox MB_ICONINFORMATION "$(TEXT_FILES_IN_USE)" /SD IDOK
  ${EndIf}
SectionEnd

; Uninstall.exe runs the uninstaller from a copy in the temporary folder. Run
; otherwise, as Uninstall.bin /S _?=<folder>, it runs from the installation
; folder, where it cannot delete its own file. A running program's file can
; still be moved: to the temporary folder, to be deleted when Windows
; restarts, which leaves the installation folder free to go.
Function un.RemoveUninstaller
  ${If} $EXEDIR != $INSTDIR
    Delete "$INSTDIR\Uninstall.bin"
    Return
  ${EndIf}
  GetTempFileName $0
  Delete $0
  ClearErrors
  Rename "$EXEPATH" $0
  ${If} ${Errors}
    ; Another volume: the file and, if then empty, the folder go at restart.
    Delete /REBOOTOK "$EXEPATH"
    RMDir /REBOOTOK "$INSTDIR"
  ${Else}
    System::Call 'kernel32::MoveFileExW(w r0, p 0, i 4)'  ; MOVEFILE_DELAY_UNTIL_REBOOT
  ${EndIf}
FunctionEnd
