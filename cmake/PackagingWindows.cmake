# `cpack -G ZIP` makes the portable Vostrel-<version>-win64.zip (unpack and
# run vostrel.exe); `cpack -G NSIS` the 64-bit installer, with a Start menu
# entry and an uninstaller. The Makefile's `windows` target gives the
# installer its -setup name.
set(CPACK_PACKAGE_NAME Vostrel)
set(CPACK_PACKAGE_VENDOR "Vostrel developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Vostrel: sorts a folder of anti-virus licence key files")
set(CPACK_PACKAGE_FILE_NAME Vostrel-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Vostrel)
set(CPACK_PACKAGE_EXECUTABLES vostrel Vostrel)
set(CPACK_STRIP_FILES ON)

# A 64-bit installer: without these NSIS makes a 32-bit one, which installs
# under "Program Files (x86)" and writes its uninstall entry in the 32-bit
# registry view.
set(CPACK_SYSTEM_NAME win64)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
# The generated script is UTF-8 (the Russian message below).
set(CPACK_NSIS_EXECUTABLE_PRE_ARGUMENTS "-INPUTCHARSET UTF8")
# Qt 6 runs on Windows 10 and later; vostrel-cli alone would start on older
# systems, but the package is one: it is not installed where the window
# cannot run. Windows 10 was the first to record its major version in the
# registry; NSIS's own version macros took Wine's Windows 10 for an older
# one. (Four backslashes here are one in the script.)
set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS "ReadRegDWORD $0 HKLM 'SOFTWARE\\\\Microsoft\\\\Windows NT\\\\CurrentVersion' CurrentMajorVersionNumber
  IntCmp $0 10 vostrel_system_ok 0 vostrel_system_ok
    MessageBox MB_OK|MB_ICONSTOP 'Для Vostrel нужна Windows 10 или более новая версия.' /SD IDOK
    Abort
  vostrel_system_ok:")
set(CPACK_NSIS_PACKAGE_NAME "Vostrel ${PROJECT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME "Vostrel ${PROJECT_VERSION}")
set(CPACK_NSIS_INSTALLED_ICON_NAME vostrel.exe)
if(EXISTS ${PROJECT_SOURCE_DIR}/resources/icons/vostrel.ico)
  set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/resources/icons/vostrel.ico)
  set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/resources/icons/vostrel.ico)
endif()
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")

include(CPack)
