; The per-user installer of Vantelle: no administrator rights, everything
; under the user's own profile and HKCU. packaging/README.md lists what it
; writes where. Included by the script CPack makes from NSIS.template.in,
; which defines STAGED, OUTFILE, VERSION, PUBLISHER and ICON.
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Vantelle"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "Vantelle"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
; The service's data directory (its log, the rates it fetched).
!define DATA_DIR "$LOCALAPPDATA\${PRODUCT}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
RequestExecutionLevel user
ShowInstDetails nevershow
ShowUninstDetails nevershow
BrandingText "${PRODUCT} ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\Vantelle.exe"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; Simplified Chinese first; .onInit picks English on a system whose
; language is not Chinese.
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

LangString ServiceName ${LANG_SIMPCHINESE} "${PRODUCT} 汇率服务"
LangString ServiceName ${LANG_ENGLISH} "${PRODUCT} rates service"

; The files of an installation, each named once: installed, removed before
; an installation over an earlier one, and removed by the uninstaller.
!macro ForEachInstalledFile Action
  !insertmacro ${Action} "Vantelle.exe"
  !insertmacro ${Action} "vantelle-rates.exe"
  !insertmacro ${Action} "vantelle-convert.exe"
  !insertmacro ${Action} "vantelle-start.exe"
  !insertmacro ${Action} "eurofxref-hist.csv.gz"
  !insertmacro ${Action} "currency-snapshots.csv.gz"
  !insertmacro ${Action} "README.txt"
!macroend
!macro InstallFile Name
  File "${STAGED}\${Name}"
!macroend
!macro RemoveFile Name
  Delete "$INSTDIR\${Name}"
!macroend

; Asks the windowless service to end and waits for it (the program waits
; with a time-out of its own). A copy of the new program asks, so that this
; works whatever the earlier installation left.
!macro StopService Program
  nsExec::Exec '"${Program}" --stop'
  Pop $0
!macroend

; Chinese pages for a Chinese user interface language (the primary
; language of its identifier is LANG_CHINESE, 0x04), English for any other.
!macro PickLanguage
  System::Call 'kernel32::GetUserDefaultUILanguage() i .r0'
  IntOp $0 $0 & 0x3FF
  ${If} $0 = 0x04
    StrCpy $LANGUAGE ${LANG_SIMPCHINESE}
  ${Else}
    StrCpy $LANGUAGE ${LANG_ENGLISH}
  ${EndIf}
!macroend

; An open window of the program (of any version: its main window is the
; only top-level window of the form library's class) holds Vantelle.exe:
; each is asked to close, as its title bar would (it keeps nothing
; unsaved), and waited for, some 10 s at most in all.
!define MAIN_WINDOW_CLASS "VantelleContainer"
!macro CloseOpenWindows
  StrCpy $1 0
  ${Do}
    FindWindow $0 "${MAIN_WINDOW_CLASS}"
    ${If} $0 = 0
    ${OrIf} $1 >= 100
      ${ExitDo}
    ${EndIf}
    SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=2000
    Sleep 100
    IntOp $1 $1 + 1
  ${Loop}
  ; The last one's process may still be ending.
  StrCpy $1 0
  ${Do}
    ClearErrors
    Delete "$INSTDIR\Vantelle.exe"
    ${IfNot} ${Errors}
    ${OrIf} $1 >= 50
      ${ExitDo}
    ${EndIf}
    Sleep 100
    IntOp $1 $1 + 1
  ${Loop}
!macroend

Function .onInit
  SetShellVarContext current
  !insertmacro PickLanguage
FunctionEnd

Section "Install"
  InitPluginsDir
  File "/oname=$PLUGINSDIR\vantelle-rates.exe" "${STAGED}\vantelle-rates.exe"
  !insertmacro StopService "$PLUGINSDIR\vantelle-rates.exe"
  Delete "$PLUGINSDIR\vantelle-rates.exe"

  ; Over an earlier installation: its files go first, so that none is left
  ; over from it.
  !insertmacro CloseOpenWindows
  !insertmacro ForEachInstalledFile RemoveFile
  Delete "$INSTDIR\Uninstall.exe"

  SetOutPath "$INSTDIR"
  !insertmacro ForEachInstalledFile InstallFile
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; Through the starter, which starts the service when it does not answer,
  ; then opens the window; the entry wears the window's icon and name.
  CreateShortCut "${SHORTCUT}" "$INSTDIR\vantelle-start.exe" "" "$INSTDIR\Vantelle.exe" 0
  WriteRegStr HKCU "${RUN_KEY}" "${RUN_VALUE}" '"$INSTDIR\vantelle-start.exe" --service'

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Vantelle.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; The window converts at once: the starter returns once the service answers.
  DetailPrint "$(ServiceName)"
  ExecWait '"$INSTDIR\vantelle-start.exe" --service'
SectionEnd

Function un.onInit
  SetShellVarContext current
  !insertmacro PickLanguage
FunctionEnd

Section "Uninstall"
  !insertmacro StopService "$INSTDIR\vantelle-rates.exe"
  !insertmacro CloseOpenWindows
  !insertmacro ForEachInstalledFile RemoveFile
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  Delete "${SHORTCUT}"
  DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  RMDir /r "${DATA_DIR}"
SectionEnd
