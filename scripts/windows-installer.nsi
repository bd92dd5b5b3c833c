; The Windows installer of Zorvalith, built by scripts/package-windows with makensis:
;   makensis -DVERSION=1.05 -DSTAGE=folder -DOUTFILE=setup.exe -DFILES=install.nsh -DUNFILES=uninstall.nsh
; STAGE holds the files to install (the same as the portable zip's); FILES and UNFILES are the
; lists made from it, so that the uninstaller removes exactly what was installed and nothing
; of ours is left. Installs for the current user, with no administrator's rights.
; A 64-bit installer for the 64-bit programs (and for a wine without its 32-bit part).
Target amd64-unicode
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zorvalith"
; Where the dialog keeps the mod folder and the game's data folder chosen last.
!define SETTINGS_KEY "Software\zorvalith"

Name "Zorvalith ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Zorvalith"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Zorvalith ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1033 "ProductName" "Zorvalith"
VIAddVersionKey /LANG=1033 "FileDescription" "Zorvalith ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "Zorvalith developers"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Zorvalith developers"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "This installs Zorvalith ${VERSION} for you alone: the dialog, the command line program zorvalith-cli, the user guide and a sample mod.$\r$\n$\r$\nZorvalith renames and moves the textures, icons and meshes of a game mod while rewriting every mesh and plugin that names them, reports which resources are used, deletes the unused ones and packs BSA archives."
!define MUI_FINISHPAGE_RUN "$INSTDIR\zorvalith.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Zorvalith"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\zorvalith.txt"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Read the user guide"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\licences.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Zorvalith"
  ; The folder that holds the install folder ($LOCALAPPDATA\Programs) may be made here too; the
  ; uninstaller then removes it again when it is empty.
  ${GetParent} "$INSTDIR" $0
  StrCpy $1 0
  IfFileExists "$0\*.*" +2 0
    StrCpy $1 1
  !include "${FILES}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The shortcuts start in the install folder; the dialog then asks for the mod folder.
  CreateDirectory "$SMPROGRAMS\Zorvalith"
  CreateShortcut "$SMPROGRAMS\Zorvalith\Zorvalith.lnk" "$INSTDIR\zorvalith.exe"
  CreateShortcut "$SMPROGRAMS\Zorvalith\Zorvalith user guide.lnk" "$INSTDIR\zorvalith.txt"
  CreateShortcut "$SMPROGRAMS\Zorvalith\Uninstall Zorvalith.lnk" "$INSTDIR\uninstall.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Zorvalith"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Zorvalith developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zorvalith.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "MadeParentFolder" $1
SectionEnd

Section "Uninstall"
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ReadRegDWORD $1 HKCU "${UNINSTALL_KEY}" "MadeParentFolder"
  ${GetParent} "$INSTDIR" $0
  StrCmp $1 1 0 +2
    RMDir "$0"
  Delete "$SMPROGRAMS\Zorvalith\Zorvalith.lnk"
  Delete "$SMPROGRAMS\Zorvalith\Zorvalith user guide.lnk"
  Delete "$SMPROGRAMS\Zorvalith\Uninstall Zorvalith.lnk"
  RMDir "$SMPROGRAMS\Zorvalith"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "${SETTINGS_KEY}"
SectionEnd
