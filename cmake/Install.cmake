# What `cmake --install` puts where: the two programs, the desktop entry
# and the icon in every size the desktops look for. Paths follow
# GNUInstallDirs, so a prefix of /usr or /usr/local (the default) gives the
# usual places; the DEB package installs the same rules under /usr.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/InstallWindows.cmake)
  return()
endif()
include(GNUInstallDirs)

install(TARGETS vostrel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET vostrel)
  install(TARGETS vostrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${PROJECT_SOURCE_DIR}/resources/vostrel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The desktop entry names the icon "vostrel"; the theme lookup takes the
# size it needs from hicolor, the SVG when it scales. Every rendered
# vostrel-<size>.png there is goes in (`make icons` renders them).
set(VOSTREL_ICON_DIR ${PROJECT_SOURCE_DIR}/resources/icons)
file(GLOB VOSTREL_ICON_PNGS ${VOSTREL_ICON_DIR}/vostrel-*.png)
foreach(png IN LISTS VOSTREL_ICON_PNGS)
  string(REGEX REPLACE "^.*/vostrel-([0-9]+)\\.png$" "\\1" size "${png}")
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME vostrel.png)
endforeach()
install(FILES ${VOSTREL_ICON_DIR}/vostrel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

include(${CMAKE_CURRENT_LIST_DIR}/Packaging.cmake)
