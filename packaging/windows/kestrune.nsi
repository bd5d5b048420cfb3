; The Windows installer: Kestrune.exe and kestrune-cli.exe, a Start-menu shortcut and an
; uninstaller. By default for the user who runs it, without elevation, in
; %LOCALAPPDATA%\Programs\Kestrune; with /AllUsers, for every user of the machine in
; %ProgramFiles%\Kestrune (it must then run elevated). Elevation alone does not choose: Windows
; without UAC, and Wine, run every administrator's program elevated. /S installs and uninstalls
; silently; /D=FOLDER (last on the command line) picks another folder.
; Right-clicking any file or folder offers "Kestrune で開く" (the verb Kestrune.Open, in the
; same classes as the uninstall entry: the user's, or the machine's with /AllUsers).
; The uninstaller removes only what the installer put there: never a user's files, never the
; data folder with Master.Key, never a value or key another program put beside ours.
; Built by packaging/windows/CMakeLists.txt:
;   makensis -INPUTCHARSET UTF8 -DVERSION=<version> -DWINDOW_PROGRAM=... -DCLI_PROGRAM=...
;            -DOUTPUT_FILE=kestrune-setup-<version>.exe kestrune.nsi

!ifndef VERSION | WINDOW_PROGRAM | CLI_PROGRAM | OUTPUT_FILE
  !error "define VERSION, WINDOW_PROGRAM, CLI_PROGRAM and OUTPUT_FILE on makensis's command line"
!endif

; 64-bit programs for 64-bit Windows.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include LogicLib.nsh
!include FileFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrune"
; The Win32 status a program gives when it needs to run elevated.
!define ERROR_ELEVATION_REQUIRED 740

Name "Kestrune"
OutFile "${OUTPUT_FILE}"
; A file that cannot be written (the program is running) ends the install with an error,
; never skipped in silence.
AllowSkipFiles off
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey "ProductName" "Kestrune"
VIAddVersionKey "CompanyName" "Brevanta"
VIAddVersionKey "FileDescription" "Kestrune Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright 2026 Brevanta"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/AllUsers" $1
  ${IfNot} ${Errors}
    UserInfo::GetAccountType
    Pop $1
    ${If} $1 != "Admin"
      MessageBox MB_OK|MB_ICONSTOP "Installing Kestrune for all users needs an administrator: run the installer elevated." /SD IDOK
      SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
      Quit
    ${EndIf}
    SetShellVarContext all
    ${If} $INSTDIR == ""
      StrCpy $INSTDIR "$PROGRAMFILES64\Kestrune"
    ${EndIf}
  ${Else}
    SetShellVarContext current
    ${If} $INSTDIR == ""
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\Kestrune"
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "Kestrune"
  SetOutPath "$INSTDIR"
  File "/oname=Kestrune.exe" "${WINDOW_PROGRAM}"
  File "/oname=kestrune-cli.exe" "${CLI_PROGRAM}"
  ; The offline page, when the build has one (WEB_PAGE).
  !ifdef WEB_PAGE
    File "/oname=kestrune.html" "${WEB_PAGE}"
  !endif
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Kestrune.lnk" "$INSTDIR\Kestrune.exe"

  ; SHCTX: HKLM for all users, HKCU for this user (SetShellVarContext).
  ; The right-click entry, as the program's own registration writes it
  ; (keys/windows/shell_open_verb.h; a test holds these lines to it). Explorer starts the
  ; command once per selected item, and the running window gathers them.
  WriteRegStr SHCTX "Software\Classes\*\shell\Kestrune.Open" "" "Kestrune で開く"
  WriteRegStr SHCTX "Software\Classes\*\shell\Kestrune.Open\command" "" "$\"$INSTDIR\Kestrune.exe$\" --open $\"%1$\""
  WriteRegStr SHCTX "Software\Classes\Directory\shell\Kestrune.Open" "" "Kestrune で開く"
  WriteRegStr SHCTX "Software\Classes\Directory\shell\Kestrune.Open\command" "" "$\"$INSTDIR\Kestrune.exe$\" --open $\"%1$\""
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Kestrune"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "Brevanta"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$\"$INSTDIR\Kestrune.exe$\",0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" "$\"$INSTDIR\Uninstall.exe$\""
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" "$\"$INSTDIR\Uninstall.exe$\" /S"
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KiB: the two programs and the uninstaller (never what else the folder holds).
  ${GetSize} "$INSTDIR" "/M=*.exe /S=0K /G=0" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
  ; Undo the install where it was made: for all users when the machine-wide entry names this
  ; folder (which only an elevated uninstaller may change), otherwise for this user.
  SetShellVarContext current
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $0 == $INSTDIR
    UserInfo::GetAccountType
    Pop $1
    ${If} $1 != "Admin"
      MessageBox MB_OK|MB_ICONSTOP "Kestrune is installed for all users of this computer: run its uninstaller as an administrator." /SD IDOK
      SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
      Quit
    ${EndIf}
    SetShellVarContext all
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Delete "$INSTDIR\Kestrune.exe"
  Delete "$INSTDIR\kestrune-cli.exe"
  Delete "$INSTDIR\kestrune.html"
  ; A program still running cannot be removed: keep the uninstaller and its entry, so the user
  ; can close it and try again.
  ${If} ${FileExists} "$INSTDIR\Kestrune.exe"
  ${OrIf} ${FileExists} "$INSTDIR\kestrune-cli.exe"
    MessageBox MB_OK|MB_ICONSTOP "Kestrune could not be removed from $INSTDIR: close Kestrune and run the uninstaller again." /SD IDOK
    SetErrorLevel 1
    Abort
  ${EndIf}
  Delete "$SMPROGRAMS\Kestrune.lnk"
  ; The right-click entry: our default values, then each key we made only when nothing else is
  ; left in it (/ifempty: no value and no sub-key), up to the class's own key.
  DeleteRegValue SHCTX "Software\Classes\*\shell\Kestrune.Open\command" ""
  DeleteRegKey /ifempty SHCTX "Software\Classes\*\shell\Kestrune.Open\command"
  DeleteRegValue SHCTX "Software\Classes\*\shell\Kestrune.Open" ""
  DeleteRegKey /ifempty SHCTX "Software\Classes\*\shell\Kestrune.Open"
  DeleteRegKey /ifempty SHCTX "Software\Classes\*\shell"
  DeleteRegKey /ifempty SHCTX "Software\Classes\*"
  DeleteRegValue SHCTX "Software\Classes\Directory\shell\Kestrune.Open\command" ""
  DeleteRegKey /ifempty SHCTX "Software\Classes\Directory\shell\Kestrune.Open\command"
  DeleteRegValue SHCTX "Software\Classes\Directory\shell\Kestrune.Open" ""
  DeleteRegKey /ifempty SHCTX "Software\Classes\Directory\shell\Kestrune.Open"
  DeleteRegKey /ifempty SHCTX "Software\Classes\Directory\shell"
  DeleteRegKey /ifempty SHCTX "Software\Classes\Directory"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  Delete "$INSTDIR\Uninstall.exe"
  ; Only when nothing else is left in it: a user's own files stay, and so does their folder.
  RMDir "$INSTDIR"
SectionEnd
