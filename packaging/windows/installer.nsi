; The installer of the Windows program, made by scripts/windows-build.sh:
;   makensis -DVERSION=4.69 -DINSTALL_FILES=<install.nsh> -DUNINSTALL_FILES=<uninstall.nsh>
;            -DOUTFILE=<setup.exe> [-DICON=<servicedesk.ico>] installer.nsi
; The two lists name every file of the program folder but the portable data folders, so the
; uninstaller removes exactly what was installed and never the shop's data (%APPDATA%\servicedesk).
Unicode true
ManifestDPIAware true
SetCompressor /SOLID lzma

!define NAME "电脑公司销售维修管理"
!define COMPACT "数据库压缩工具"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\servicedesk"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\servicedesk"
InstallDirRegKey HKLM "Software\servicedesk" "InstallDir"
RequestExecutionLevel admin

!include MUI2.nsh
!include x64.nsh
!ifdef ICON
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!endif
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "此程序需要64位Windows。" /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

Section
    SetShellVarContext all
    !include "${INSTALL_FILES}"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateDirectory "$SMPROGRAMS\${NAME}"
    CreateShortCut "$SMPROGRAMS\${NAME}\${NAME}.lnk" "$INSTDIR\servicedesk.exe" "" "$INSTDIR\servicedesk.exe" 0
    CreateShortCut "$SMPROGRAMS\${NAME}\${COMPACT}.lnk" "$INSTDIR\dbcompact.exe" "" "$INSTDIR\dbcompact.exe" 0
    WriteRegStr HKLM "Software\servicedesk" "InstallDir" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\servicedesk.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\${NAME}\${NAME}.lnk"
    Delete "$SMPROGRAMS\${NAME}\${COMPACT}.lnk"
    RMDir "$SMPROGRAMS\${NAME}"
    !include "${UNINSTALL_FILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "Software\servicedesk"
SectionEnd
