# What a Windows build needs beyond the common settings: the wide API, one
# static program per target, and the libraries Debian has for Linux only,
# taken from their sources or headers.

# The wide ("W") API everywhere: paths and texts never pass through the
# ANSI code page. windows.h without its min/max macros and rarely used
# parts.
add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601)
# No MinGW runtime DLLs beside the programs: each is one file that starts
# anywhere. (The window's Qt DLLs bring their own copy of the runtime.)
add_link_options(-static)
# The programs' version resources take their numbers from the project.
add_compile_definitions($<$<COMPILE_LANGUAGE:RC>:VOSTREL_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}>
                        $<$<COMPILE_LANGUAGE:RC>:VOSTREL_VERSION_MINOR=${PROJECT_VERSION_MINOR}>)
# CLI11 and nlohmann-json are header-only: their Debian headers serve any
# target, but /usr/include as a whole must not, so each gets a folder of
# its own that holds only its headers.
set(VOSTREL_HEADER_ROOT ${CMAKE_BINARY_DIR}/header-only)
foreach(pair IN ITEMS "CLI11::CLI11=CLI" "nlohmann_json::nlohmann_json=nlohmann")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 target)
  list(GET pair 1 folder)
  file(MAKE_DIRECTORY ${VOSTREL_HEADER_ROOT}/${folder})
  file(CREATE_LINK /usr/include/${folder} ${VOSTREL_HEADER_ROOT}/${folder}/${folder} SYMBOLIC)
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${VOSTREL_HEADER_ROOT}/${folder})
endforeach()

# GoogleTest from the sources Debian ships in libgtest-dev.
if(VOSTREL_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

# Qt for Windows (tools/windows/qt-for-windows.sh makes or unpacks it) is
# one of VOSTREL_WINDOWS_ROOTS; its own build tools are Debian's, for the
# host.
if(VOSTREL_GUI)
  list(APPEND CMAKE_PREFIX_PATH ${VOSTREL_WINDOWS_ROOTS})
  set(QT_HOST_PATH /usr CACHE PATH "")
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
endif()
