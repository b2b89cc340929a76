# Turns data files into byte arrays compiled into the binaries, so that the
# program never looks for its tables, read-me or built-in black list at run
# time. vostrel_embed_resources(OUT_CPP NAME1 FILE1 NAME2 FILE2 ...)
function(vostrel_embed_resources out_cpp)
  set(args ${ARGN})
  set(deps "")
  set(pairs "")
  list(LENGTH args n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET args ${i} name)
    list(GET args ${j} file)
    list(APPEND deps "${file}")
    list(APPEND pairs "${name}=${file}")
  endforeach()
  add_custom_command(
    OUTPUT "${out_cpp}"
    COMMAND ${CMAKE_COMMAND} "-DOUT=${out_cpp}" "-DPAIRS=${pairs}"
            -P "${PROJECT_SOURCE_DIR}/cmake/EmbedScript.cmake"
    DEPENDS ${deps} "${PROJECT_SOURCE_DIR}/cmake/EmbedScript.cmake"
    COMMENT "Embedding resources into ${out_cpp}"
    VERBATIM)
endfunction()
