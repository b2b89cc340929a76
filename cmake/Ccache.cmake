# ccache makes rebuilds of unchanged sources nearly free (after a clean, a
# branch switch, a second build folder). It is used when it is installed and
# never required.
#
# GCC's precompiled headers are only cached when ccache may ignore the
# macros a precompiled header defines and the time macros; without that it
# compiles every file that uses one. So a plain "ccache" launcher, whether
# found here or given on the command line, runs with that sloppiness.
option(VOSTREL_CCACHE "Compile through ccache when it is installed" ON)

if(VOSTREL_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(VOSTREL_CCACHE_PROGRAM ccache)
  mark_as_advanced(VOSTREL_CCACHE_PROGRAM)
  if(VOSTREL_CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${VOSTREL_CCACHE_PROGRAM})
  endif()
endif()

list(LENGTH CMAKE_CXX_COMPILER_LAUNCHER _launcher_length)
if(_launcher_length EQUAL 1)
  get_filename_component(_launcher_name "${CMAKE_CXX_COMPILER_LAUNCHER}" NAME)
  if(_launcher_name STREQUAL "ccache")
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
endif()
