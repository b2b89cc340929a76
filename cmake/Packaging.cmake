# `cpack -G DEB` in a build directory makes vostrel_<version>_<arch>.deb
# from the install rules. dpkg-shlibdeps reads the libraries the programs
# link and writes them as dependencies, so `apt install ./vostrel_*.deb`
# brings the Qt runtime on a machine that has none.
set(VOSTREL_DEB_MAINTAINER "Vostrel developers <vostrel@example.org>" CACHE STRING
    "Maintainer field of the DEB package")

set(CPACK_PACKAGE_NAME vostrel)
set(CPACK_PACKAGE_VENDOR "Vostrel developers")
set(CPACK_PACKAGE_CONTACT "${VOSTREL_DEB_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sorts a folder of anti-virus licence key files")
set(CPACK_PACKAGE_INSTALL_DIRECTORY vostrel)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VOSTREL_DEB_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its platform plugins at run time, so dpkg-shlibdeps cannot see
# them; without qt6-qpa-plugins (only recommended by libqt6gui6) the window
# cannot open when recommends are left out. The Russian texts of Qt's own
# buttons come from the translations package.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
# The summary above is the synopsis line; this is the long description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vostrel reads every licence key file (*.key) in a folder tree, works out
the product, the licence type and count, the dates and whether the
vendor's black list blocks the key, and writes a sorted copy of the
folder: one sub-folder per key state and a telling name for every key.
The source folder is never changed. Its interface is Russian.
.
This package holds the desktop program vostrel (Qt 6) and vostrel-cli,
the same engine for scripts.")

include(CPack)
