# Cross-building for 64-bit Windows on Debian with its mingw-w64 compilers
# (the posix thread model, which std::thread needs). Tests and other target
# programs run through Wine.
#
# Libraries, headers and packages for the target are looked up only in the
# mingw sysroot and in the folders given by VOSTREL_WINDOWS_ROOTS (Qt for
# Windows): /usr/include must never be searched, or Linux headers would come
# before mingw's. Programs (moc, rcc, uic) come from the host.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VOSTREL_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VOSTREL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VOSTREL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VOSTREL_MINGW}-windres)
set(CMAKE_AR /usr/bin/${VOSTREL_MINGW}-gcc-ar-posix)
set(CMAKE_RANLIB /usr/bin/${VOSTREL_MINGW}-gcc-ranlib-posix)

# Passed on to try_compile projects, which read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VOSTREL_WINDOWS_ROOTS)
set(CMAKE_FIND_ROOT_PATH /usr/${VOSTREL_MINGW} ${VOSTREL_WINDOWS_ROOTS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest, and anything else that starts a built program, goes through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
