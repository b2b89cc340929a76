# Code that differs per system lives in files named for it: Name.cpp holds
# what all systems share, NamePosix.cpp and NameWin.cpp (tests: NamePosixTest
# .cpp, NameWinTest.cpp) what only that system has. This keeps the files of
# the other system out of a globbed source list.
#
# Files for Windows compile alone, outside the unity batches: windows.h
# defines macros (Yield among them) that would break the engine's own names
# in a batch.
function(vostrel_system_sources list_var)
  set(sources ${${list_var}})
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "Posix(Test)?\\.cpp$")
    set(own ${sources})
    list(FILTER own INCLUDE REGEX "Win(Test)?\\.cpp$")
    if(own)
      set_source_files_properties(${own} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  else()
    list(FILTER sources EXCLUDE REGEX "Win(Test)?\\.cpp$")
  endif()
  set(${list_var} ${sources} PARENT_SCOPE)
endfunction()
