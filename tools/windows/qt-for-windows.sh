#!/usr/bin/env bash
# Qt 6 for 64-bit Windows, for cross-building the desktop program with mingw-w64.
#
# Debian has no Qt for mingw, so it is made from Debian's own qt6-base source
# package (the same Qt 6.4.2 as the Linux build), with Debian's mingw-w64
# compilers and Debian's host Qt tools. Making it takes 20-40 minutes on two
# cores, so the result is kept in a cache outside the tree and made once per
# machine; a prebuilt archive of the same build, where one is at hand, is
# checked and unpacked instead.
#
# Usage: qt-for-windows.sh [CACHE]     prints the Qt folder on its last line
#   CACHE               default: $XDG_CACHE_HOME/vostrel or ~/.cache/vostrel
#   QT_WINDOWS_ARCHIVE  a prebuilt qt6-6.4.2-mingw-x86_64.tar.xz to unpack
#                       (default: the workplace's shared copy, when present)
#   QT_WINDOWS_BUILD=1  build from source even when an archive is at hand
# Needs root on Debian bookworm for apt-get; about 1 GB of work space.
set -euo pipefail

QT_VERSION=6.4.2
NAME=qt6-$QT_VERSION-mingw-x86_64
# The archive this script's build was packed into, as the shared copy has it.
ARCHIVE_SHA256=f4b5233b572d53f2f00de3f6b187ff2e0c602dc04edd976f25b765c7ee418c66
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
CACHE=${1:-${XDG_CACHE_HOME:-$HOME/.cache}/vostrel}
QT=$CACHE/$NAME
# Written last, so a folder without it is an interrupted unpack or build.
STAMP=$QT/.vostrel-complete

say() { echo "qt-for-windows: $*" >&2; }

if [ -f "$STAMP" ]; then
  echo "$QT"
  exit 0
fi
mkdir -p "$CACHE"
rm -rf "$QT"

archive=${QT_WINDOWS_ARCHIVE:-}
if [ -z "$archive" ]; then
  for candidate in "$repo/../shared/toolchains/$NAME.tar.xz" "/work/shared/toolchains/$NAME.tar.xz"; do
    if [ -f "$candidate" ]; then archive=$candidate; break; fi
  done
fi

if [ -n "$archive" ] && [ "${QT_WINDOWS_BUILD:-0}" != 1 ]; then
  say "unpacking $archive"
  echo "$ARCHIVE_SHA256  $archive" | sha256sum -c --quiet - ||
    { say "$archive is not the expected build (SHA-256 differs)"; exit 1; }
  work=$(mktemp -d "$CACHE/unpack.XXXXXX")
  tar -C "$work" -xJf "$archive"
  # The archive holds one folder, qt6-mingw.
  mv "$work/qt6-mingw" "$QT"
  rmdir "$work"
  touch "$STAMP"
  echo "$QT"
  exit 0
fi

say "building Qt $QT_VERSION for Windows from Debian's source package (20-40 minutes)"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q g++-mingw-w64-x86-64-posix qt6-base-dev qt6-base-dev-tools cmake ninja-build \
  dpkg-dev xz-utils
work=$CACHE/qt-build
rm -rf "$work" && mkdir -p "$work" && cd "$work"
if ! apt-get source --download-only qt6-base >/dev/null 2>&1; then
  # The source packages come from the same archive as the binary ones.
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
    > /etc/apt/sources.list.d/vostrel-deb-src.sources
  apt-get update -q
  apt-get source --download-only qt6-base
fi
# Debian bookworm has this one version; another would not match the
# patch below or the prebuilt archive.
orig=$(ls qt6-base_$QT_VERSION*.orig.tar.xz 2>/dev/null | head -n 1)
[ -n "$orig" ] || { say "Debian's qt6-base source is not Qt $QT_VERSION: $(ls qt6-base_*)"; exit 1; }
tar -xf "$orig"
src=$work/qtbase-everywhere-src-$QT_VERSION

# Qt 6.4's windows platform plugin still wants the DirectWrite font database
# when Direct2D is off, and that database is built only with Direct2D.
sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' \
  "$src/src/plugins/platforms/windows/qwindowsintegration.cpp"

mkdir -p build && cd build
# Only what the program and its tests use: Core, Gui, Widgets, Test, the
# windows platform and its style. Debian's +dfsg tarball lacks the Wacom
# tablet headers, so tablet events are off; no OpenGL, Vulkan or Direct2D
# (the widgets draw in software).
"$src/configure" -prefix "$QT" -xplatform win32-g++ -qt-host-path /usr \
  -release -shared -nomake examples -nomake tests \
  -no-opengl -no-feature-vulkan -no-feature-direct2d -no-dbus -no-feature-sql -no-feature-network \
  -no-feature-printsupport -no-feature-concurrent -no-feature-xml -no-feature-tabletevent \
  -no-freetype -no-feature-jpeg -feature-testlib \
  -qt-zlib -qt-libpng -qt-pcre -qt-harfbuzz -qt-doubleconversion \
  -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/MingwW64Toolchain.cmake" \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
ninja -j"${JOBS:-2}"
cmake --install .
cd "$CACHE" && rm -rf "$work"
touch "$STAMP"
echo "$QT"
