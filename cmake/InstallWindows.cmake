# What a Windows install holds, in one folder as Windows programs keep it:
# the two programs, the Qt DLLs and plug-ins the window loads, the MinGW
# runtime those DLLs were built against, and the licence notices. The
# portable zip and the installer (cpack, below) are made from these rules.
set(VOSTREL_WINDOWS_BIN .)
install(TARGETS vostrel-cli RUNTIME DESTINATION ${VOSTREL_WINDOWS_BIN})

set(VOSTREL_LICENSES licenses)
install(FILES ${PROJECT_SOURCE_DIR}/resources/windows/NOTICE.txt DESTINATION ${VOSTREL_LICENSES})

if(TARGET vostrel)
  # Qt's imported targets (the plug-ins among them) are seen only where Qt
  # was found.
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  install(TARGETS vostrel RUNTIME DESTINATION ${VOSTREL_WINDOWS_BIN})
  # The programs carry their own runtime (-static); Qt's DLLs do not, so
  # the DLLs of the compiler they were built with go beside them, and Qt
  # looks for its plug-ins in folders of these names beside the program.
  # Every DLL goes in stripped: they come with debug information that made
  # up two thirds of the package.
  set(dlls "")
  foreach(target Qt6::Core Qt6::Gui Qt6::Widgets Qt6::QWindowsIntegrationPlugin Qt6::QWindowsVistaStylePlugin)
    get_target_property(file ${target} LOCATION)
    list(APPEND dlls ${file})
  endforeach()
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE file OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${file}")
      message(FATAL_ERROR "${dll} of ${CMAKE_CXX_COMPILER} not found")
    endif()
    list(APPEND dlls ${file})
  endforeach()
  set(stripped_dir ${CMAKE_BINARY_DIR}/windows-dlls)
  set(stripped "")
  foreach(dll IN LISTS dlls)
    get_filename_component(name ${dll} NAME)
    get_filename_component(folder ${dll} DIRECTORY)
    get_filename_component(folder ${folder} NAME)
    set(destination ${VOSTREL_WINDOWS_BIN})
    if(folder STREQUAL "platforms" OR folder STREQUAL "styles")
      set(destination ${folder})
    endif()
    set(out ${stripped_dir}/${destination}/${name})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${stripped_dir}/${destination}
      COMMAND ${CMAKE_STRIP} --strip-unneeded -o ${out} ${dll}
      DEPENDS ${dll} VERBATIM)
    list(APPEND stripped ${out})
    install(FILES ${out} DESTINATION ${destination})
  endforeach()
  add_custom_target(vostrel-windows-dlls ALL DEPENDS ${stripped})

  # Qt is LGPL-3 (which builds on the GPL-3); its DLLs stay replaceable. The
  # notices are Debian's, whose source package the Qt DLLs were built from.
  set(qt_copyright /usr/share/doc/libqt6core6/copyright)
  set(mingw_copyright /usr/share/doc/mingw-w64-common/copyright)
  set(gcc_copyright /usr/share/doc/gcc-mingw-w64-base/copyright)
  foreach(file IN ITEMS ${qt_copyright} ${mingw_copyright} ${gcc_copyright})
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "${file} is missing: the licence notices of the Windows package need it")
    endif()
  endforeach()
  install(FILES /usr/share/common-licenses/LGPL-3 RENAME LGPL-3.txt DESTINATION ${VOSTREL_LICENSES})
  install(FILES /usr/share/common-licenses/GPL-3 RENAME GPL-3.txt DESTINATION ${VOSTREL_LICENSES})
  install(FILES ${qt_copyright} RENAME Qt-copyright.txt DESTINATION ${VOSTREL_LICENSES})
  install(FILES ${mingw_copyright} RENAME MinGW-w64-copyright.txt DESTINATION ${VOSTREL_LICENSES})
  install(FILES ${gcc_copyright} RENAME GCC-runtime-copyright.txt DESTINATION ${VOSTREL_LICENSES})
endif()

include(${CMAKE_CURRENT_LIST_DIR}/PackagingWindows.cmake)
