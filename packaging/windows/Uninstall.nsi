; Uninstall.exe in Ostrel's folder: starts Ostrel's uninstaller and ends only
; when it has ended, with its exit code, so that whoever waits for
; Uninstall.exe (a deployment tool, a script) sees the uninstall done.
; NSIS's uninstaller itself cannot: started from the folder it removes, it
; copies itself to the temporary folder, starts the copy and ends at once. So
; Setup stores it beside this program as Uninstall.bin, and this program
; starts a copy of it from the temporary folder and waits for that copy.
; Made by makensis on Linux before the installer (cmake/WindowsInstaller.cmake),
; with the defines VERSION, VERSION_QUAD, ICON, OUTFILE and SIGN of Ostrel.nsi.
Target amd64-unicode

!include FileFunc.nsh
!include LogicLib.nsh
!include WordFunc.nsh

Name "Ostrel"
Caption "Ostrel ${VERSION} Uninstall"
OutFile "${OUTFILE}"
Icon "${ICON}"
; The uninstaller needs administrator rights; asked here, they pass to it.
RequestExecutionLevel admin
ManifestSupportedOS all
ManifestDPIAware true
ManifestDPIAwareness "PerMonitorV2,System"
SilentInstall silent
SetCompressor /SOLID lzma

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=1033 "ProductName" "Ostrel"
VIAddVersionKey /LANG=1033 "CompanyName" "Ostrel"
VIAddVersionKey /LANG=1033 "FileDescription" "Ostrel Uninstall"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright 2025 Ostrel developers"

!ifdef SIGN
  !finalize '"${SIGN}" "%1"' = 0
!endif

Section
  ; Its options (/S) go to the uninstaller; _?= is this program's to give.
  ${GetParameters} $0
  ClearErrors
  ${WordFind} $0 "_?=" "E+1{" $1
  ${IfThen} ${Errors} ${|} StrCpy $1 $0 ${|}

  ; Neither it nor the uninstaller keeps the folder it removes as theirs.
  SetOutPath $TEMP
  InitPluginsDir
  ClearErrors
  CopyFiles /SILENT "$EXEDIR\Uninstall.bin" "$PLUGINSDIR\Uninstall.exe"
  ${If} ${Errors}
    MessageBox MB_ICONSTOP "Ostrel's uninstaller $EXEDIR\Uninstall.bin is missing." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  ; _?= runs the copy as it is, removing $EXEDIR, instead of copying it again.
  ClearErrors
  ExecWait '"$PLUGINSDIR\Uninstall.exe" $1 _?=$EXEDIR' $2
  ${If} ${Errors}
    SetErrorLevel 2
    Quit
  ${EndIf}
  SetErrorLevel $2
  ; Cancelled or failed: everything stays, this program too.
  ${IfThen} ${FileExists} "$EXEDIR\Uninstall.bin" ${|} Return ${|}

  ; This program's own file cannot be deleted while it runs, but it can be
  ; moved: to the temporary folder, to be deleted when Windows restarts, which
  ; leaves the folder free to go.
  StrCpy $3 $EXEDIR
  GetTempFileName $0
  Delete $0
  ClearErrors
  Rename "$EXEPATH" $0
  ${If} ${Errors}
    ; Another volume: the file and, if then empty, the folder go at restart.
    Delete /REBOOTOK "$EXEPATH"
    RMDir /REBOOTOK $3
  ${Else}
    System::Call 'kernel32::MoveFileExW(w r0, p 0, i 4)'  ; MOVEFILE_DELAY_UNTIL_REBOOT
    RMDir $3
  ${EndIf}
SectionEnd
