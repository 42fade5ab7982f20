; KelvaroSetup-<version>.exe: installs Kelvaro Driver under Program Files with
; its pictures and the two installation files, a Start-menu entry and the
; entry under the installed programs; its uninstaller takes all of that away,
; with the autostart value and the setup's own keys, and the saved settings
; unless the user keeps them. libusb-win32 is the user's to install: the
; emulated panel's libusb0.dll never goes in here.
;
; makensis -DVERSION=X.Y.Z -DPROGRAM=KelvaroDriver.exe -DASSETS=assets-folder
;          -DOUTFILE=KelvaroSetup-X.Y.Z.exe kelvaro.nsi
;
; The uninstaller takes /KEEPSETTINGS to keep the saved settings when silent (/S).

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define NAME "Kelvaro Driver"
!define PUBLISHER "Kelvaro"
!define EXE "KelvaroDriver.exe"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvaro Driver"
; The setup's own key: where the program is, for the next setup.
!define SETUP_KEY "Software\Kelvaro\Kelvaro Driver"
; The program's autostart value, as its settings dialog writes it.
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "Kelvaro Driver"
!define SHORTCUT_FOLDER "$SMPROGRAMS\Kelvaro"
; What the program writes beside itself; the saved settings apart.
!define SETTINGS "saveParamFile"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Kelvaro"
InstallDirRegKey HKLM "${SETUP_KEY}" "InstallDir"
BrandingText "${NAME} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${NAME}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${NAME} setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (C) Kelvaro. All rights reserved."

!define MUI_ICON "${ASSETS}\kelvaro.ico"
!define MUI_UNICON "${ASSETS}\kelvaro.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_TITLE_3LINES
!define MUI_FINISHPAGE_TEXT "$(FinishText)"
!define MUI_FINISHPAGE_NOREBOOTSUPPORT

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!define MUI_COMPONENTSPAGE_TEXT_TOP "$(KeepText)"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

LangString FinishText ${LANG_ENGLISH} "${NAME} is installed.$\r$\n$\r$\nIt reaches the panel through libusb-win32, which this setup does not install: install libusb-win32 (its driver and libusb0.dll) before the first start. The first start then installs the panel's USB driver and the virtual display."
LangString FinishText ${LANG_SIMPCHINESE} "${NAME} 已安装。$\r$\n$\r$\n本程序通过 libusb-win32 连接 Kelvaro, 本安装程序不包含 libusb-win32: 请在第一次启动前安装 libusb-win32 (驱动和 libusb0.dll)。第一次启动时会安装 Kelvaro 的 USB 驱动和虚拟显示器。"
LangString KeepText ${LANG_ENGLISH} "Clear $\"Saved settings$\" to keep your settings for a later installation."
LangString KeepText ${LANG_SIMPCHINESE} "如需保留设置以便以后重新安装, 请取消选择 $\"保存的设置$\"。"
LangString ProgramSection ${LANG_ENGLISH} "${NAME}"
LangString ProgramSection ${LANG_SIMPCHINESE} "${NAME}"
LangString SettingsSection ${LANG_ENGLISH} "Saved settings"
LangString SettingsSection ${LANG_SIMPCHINESE} "保存的设置"

Section "${NAME}"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "/oname=${EXE}" "${PROGRAM}"
  File "${ASSETS}\Start.png"
  File "${ASSETS}\Close.png"
  File "${ASSETS}\Veldspan.inf"
  File "${ASSETS}\USBKelvaro.inf"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  CreateDirectory "${SHORTCUT_FOLDER}"
  CreateShortcut "${SHORTCUT_FOLDER}\${NAME}.lnk" "$INSTDIR\${EXE}"

  WriteRegStr HKLM "${SETUP_KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" "$\"$INSTDIR\${UNINSTALLER}$\""
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" "$\"$INSTDIR\${UNINSTALLER}$\" /S"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "!un.$(ProgramSection)" UninstallProgram
  SectionIn RO
  SetShellVarContext all
  ; The autostart value only while it starts this program.
  ReadRegStr $0 HKLM "${RUN_KEY}" "${RUN_VALUE}"
  ${If} $0 == "$\"$INSTDIR\${EXE}$\""
    DeleteRegValue HKLM "${RUN_KEY}" "${RUN_VALUE}"
  ${EndIf}
  Delete "$INSTDIR\${EXE}"
  Delete "$INSTDIR\Start.png"
  Delete "$INSTDIR\Close.png"
  Delete "$INSTDIR\Veldspan.inf"
  Delete "$INSTDIR\USBKelvaro.inf"
  ; Written by the program beside itself.
  Delete "$INSTDIR\installFlag"
  Delete "$INSTDIR\Veldspan.log"
  Delete "$INSTDIR\Veldspan.log.old"
  Delete "$INSTDIR\${UNINSTALLER}"
  Delete "${SHORTCUT_FOLDER}\${NAME}.lnk"
  RMDir "${SHORTCUT_FOLDER}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "${SETUP_KEY}"
  DeleteRegKey /ifempty HKLM "Software\Kelvaro"
SectionEnd

Section "un.$(SettingsSection)" UninstallSettings
  Delete "$INSTDIR\${SETTINGS}"
SectionEnd

; Last: the folder goes only when nothing else is left in it.
Section "-un.Folder"
  RMDir "$INSTDIR"
SectionEnd

Function un.onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/KEEPSETTINGS" $1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${UninstallSettings}
  ${EndIf}
FunctionEnd
