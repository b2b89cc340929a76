# The README's commands. Both install what is missing (Debian, as root),
# build, and then do their job.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= 2
CMAKE_FLAGS ?=
ifdef CI
CMAKE_FLAGS += -DVOSTREL_WERROR=ON
endif
SAMPLE ?= $(BUILD)/sample-keys
REL_BUILD ?= build-rel
GUI_DIR = $(BUILD)/src/gui

PACKAGES = cmake g++ make git clang-format libgtest-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev qt6-base-dev qt6-translations-l10n

# The tree is formatted with clang-format 14; another version may break
# lines differently, so it is taken first where both are installed.
CLANG_FORMAT ?= $(shell command -v clang-format-14 || echo clang-format)
# Every C++ file git tracks or would add; files deleted in the work tree
# are left out.
CXX_FILES = $(wildcard $(shell git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h'))

.PHONY: deps build run demo deb screenshots icons test format format-check bench clean \
  windows test-windows windows-deps windows-engine-tests

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j$(JOBS)

CLI = $(BUILD)/src/cli/vostrel-cli --today 2008-11-20 --blacklist $(SAMPLE)/black.lst

# The command-line demo on a generated sample folder: what Vostrel reads
# in a few keys, the black list in use, then the sorting run and the tree
# it wrote. The sample's keys are dated around 2008-11-20, so that is today.
define DEMO
rm -rf $(SAMPLE)
$(BUILD)/tools/vostrel-sample $(SAMPLE)
$(CLI) info $(SAMPLE)/kis7-home.key $(SAMPLE)/elapsing-kis2009.key
@echo
$(CLI) blacklist
@echo
$(CLI) sort $(SAMPLE)
@echo
@cd $(SAMPLE) && find !* | sort
endef

# The window scans the folder "Keys" beside its program at start and takes
# a black.lst beside the program over the empty list it carries; a fresh
# sample each time, since a sorting run writes into the key folder.
define GUI_SAMPLE
rm -rf $(GUI_DIR)/Keys
$(BUILD)/tools/vostrel-sample $(GUI_DIR)/Keys
cp $(GUI_DIR)/Keys/black.lst $(GUI_DIR)/black.lst
endef

# The main job: the window on the sample key folder. The window knows no
# other today than the real one, so the sample's keys show as expired.
# Without a display there is no window to show, and the demo runs instead.
run: build
ifeq ($(strip $(DISPLAY)$(WAYLAND_DISPLAY)),)
	@echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): running the command-line demo instead of the window."
	$(DEMO)
else
	$(GUI_SAMPLE)
	$(GUI_DIR)/vostrel
endif

demo: build
	$(DEMO)

# A Release build without the tests, packed by cpack as
# $(REL_BUILD)/vostrel_<version>_<arch>.deb; `apt install ./that.deb`
# brings the Qt libraries it was linked against. cpack finds them with
# dpkg-shlibdeps (dpkg-dev), which it runs only on what file calls ELF.
DEB_PACKAGES = dpkg-dev file
deb: deps
	@$(MAKE) --no-print-directory deps PACKAGES="$(DEB_PACKAGES)"
	cmake -S . -B $(REL_BUILD) -DCMAKE_BUILD_TYPE=Release -DVOSTREL_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(REL_BUILD) -j$(JOBS)
	cd $(REL_BUILD) && cpack -G DEB

# docs/screenshots/*.png, taken of the real window on the sample key folder
# under a virtual X server (tools/screenshots.sh): Xvfb, xdotool to find
# the window and give it the focus, ImageMagick to capture it, and a font
# with Cyrillic letters.
SCREENSHOT_PACKAGES = xvfb xauth xdotool imagemagick fonts-dejavu-core
screenshots: build
	@$(MAKE) --no-print-directory deps PACKAGES="$(SCREENSHOT_PACKAGES)"
	sh tools/screenshots.sh $(BUILD) docs/screenshots

# Renders the icon's PNG sizes from its SVG; the PNGs are committed, so
# this is needed only after the SVG changes. A size added here needs no
# other change: the install rules take every vostrel-<size>.png there is.
ICON_SIZES = 32 48 64 128 256
# The Windows icon holds the same sizes and the small ones Windows asks for.
ICON_PACKAGES = librsvg2-bin imagemagick
icons:
	@$(MAKE) --no-print-directory deps PACKAGES="$(ICON_PACKAGES)"
	for s in $(ICON_SIZES); do \
	  rsvg-convert -w $$s -h $$s resources/icons/vostrel.svg -o resources/icons/vostrel-$$s.png || exit 1; done
	convert \( resources/icons/vostrel-32.png -resize 16x16 \) \( resources/icons/vostrel-48.png -resize 24x24 \) \
	  $(foreach s,$(ICON_SIZES),resources/icons/vostrel-$(s).png) resources/icons/vostrel.ico

# One build for all the tests, under AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer: every test and the vostrel-cli that the
# end-to-end tests start. The format check comes first, since it takes a
# second and the build takes minutes. Line tables (-g1) are all that the
# sanitizers' reports need for file and line, and full debug information
# made this build a sixth slower.
test: deps format-check
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DVOSTREL_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)
	@$(MAKE) --no-print-directory windows-engine-tests

# ---------------------------------------------------------------- Windows
# Windows programs are cross-built with Debian's mingw-w64 and tested under
# Wine, each build in its own folder, each with a Wine prefix of its own
# inside it. Qt for Windows is made (or unpacked) once per machine into a
# cache outside the tree by tools/windows/qt-for-windows.sh.
WIN_PACKAGES = g++-mingw-w64-x86-64-posix wine wine64 fonts-wine nsis xz-utils xvfb xauth
WIN_TOOLCHAIN = -DCMAKE_TOOLCHAIN_FILE=cmake/MingwW64Toolchain.cmake
WIN_BUILD ?= build-windows
WIN_TEST_BUILD ?= build-windows-test
WIN_GUI_BUILD ?= build-windows-gui
QT_WINDOWS_CACHE ?=
# A private prefix, no debugger messages, and no offer to install .NET or
# Internet Explorer's engine into a fresh prefix (nothing here needs them).
wine_env = WINEPREFIX=$(abspath $(1))/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# ctest under Wine: the prefix is made first (the server needs its folder)
# and claims Windows 10 (a new prefix claims 7, which Qt 6 and the
# installer do not support). Then, once the server that made it has gone,
# a Wine server is started for the whole run together with Wine's own
# services, their output going nowhere: a server or a service started by
# a test would inherit that test's output pipe, and ctest would wait for
# the pipe to close until the test timed out. Everything is stopped
# afterwards whatever the result, so that no process outlives the target.
define wine_ctest
$(call wine_env,$(1)) wineboot -i >/dev/null 2>&1 </dev/null; \
$(call wine_env,$(1)) wine winecfg -v win10 >/dev/null 2>&1 </dev/null; \
$(call wine_env,$(1)) wineserver -w; \
$(call wine_env,$(1)) wineserver -p >/dev/null 2>&1 </dev/null; \
$(call wine_env,$(1)) wine wineboot >/dev/null 2>&1 </dev/null; \
status=0; $(call wine_env,$(1)) ctest --test-dir $(1) --output-on-failure -j$(JOBS) $(2) || status=$$?; \
$(call wine_env,$(1)) wineserver -k >/dev/null 2>&1; exit $$status
endef

windows-deps: deps
	@$(MAKE) --no-print-directory deps PACKAGES="$(WIN_PACKAGES)"

# The engine's and the CLI's tests built for Windows and run under Wine
# (part of `make test`). Test code is compiled without optimisation, as on
# Linux, and without debug information, which only makes the files larger.
windows-engine-tests: windows-deps
	cmake -S . -B $(WIN_TEST_BUILD) $(WIN_TOOLCHAIN) -DVOSTREL_GUI=OFF -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG=-g0 $(CMAKE_FLAGS)
	cmake --build $(WIN_TEST_BUILD) -j$(JOBS)
	@$(call wine_ctest,$(WIN_TEST_BUILD))

# The window for Windows and its tests under Wine (CI runs this after
# `make test`).
test-windows: windows-deps
	@qt=$$(tools/windows/qt-for-windows.sh $(QT_WINDOWS_CACHE) | tail -n 1) && \
	cmake -S . -B $(WIN_GUI_BUILD) $(WIN_TOOLCHAIN) -DVOSTREL_WINDOWS_ROOTS=$$qt -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG=-g0 $(CMAKE_FLAGS)
	cmake --build $(WIN_GUI_BUILD) -j$(JOBS) --target vostrel gui_tests
	@$(call wine_ctest,$(WIN_GUI_BUILD),-R gui_tests)

# Both programs for Windows, in Release, packed as the portable zip and the
# installer: $(WIN_BUILD)/Vostrel-<version>-win64.zip and
# $(WIN_BUILD)/Vostrel-<version>-win64-setup.exe.
windows: windows-deps
	@qt=$$(tools/windows/qt-for-windows.sh $(QT_WINDOWS_CACHE) | tail -n 1) && \
	cmake -S . -B $(WIN_BUILD) $(WIN_TOOLCHAIN) -DVOSTREL_WINDOWS_ROOTS=$$qt -DCMAKE_BUILD_TYPE=Release \
	  -DVOSTREL_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(WIN_BUILD) -j$(JOBS)
	cd $(WIN_BUILD) && cpack -G ZIP && \
	  cpack -G NSIS -D CPACK_PACKAGE_FILE_NAME=$$(sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$$/\1/p' CPackConfig.cmake)-setup
	@ls -l $(WIN_BUILD)/Vostrel-*-win64*.zip $(WIN_BUILD)/Vostrel-*-win64*-setup.exe

format: deps
	$(if $(CXX_FILES),$(CLANG_FORMAT) -i $(CXX_FILES))

# Lists the files that clang-format would change; anything else that
# clang-format says (a broken .clang-format, a missing file) is shown whole.
format-check: deps
	@$(if $(CXX_FILES),,echo "No C++ files found: git ls-files gave none."; exit 1;) \
	out=$$($(CLANG_FORMAT) --dry-run -Werror $(CXX_FILES) 2>&1) && exit 0; \
	bad=$$(printf '%s\n' "$$out" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u); \
	if [ -z "$$bad" ]; then printf '%s\n' "$$out"; exit 1; fi; \
	echo "Not formatted as .clang-format says ('make format' formats them):"; \
	printf '  %s\n' $$bad; \
	exit 1

# ReadKey on typical keys, then the whole sorting run on generated corpora
# of each size in BENCH_FILES against cp -r (fdupes and jdupes for
# reference), its memory, the gaps between its progress reports, and with
# REFERENCE_CLI=path its sorted tree against that binary's (bench/README.md).
BENCH_FILES ?= 20000 90000 100000
BENCH_RUNS ?= 3
BENCH_WORK ?= $(BUILD)/bench-work
REFERENCE_CLI ?=
BENCH_TARGETS = vostrel-cli vostrel_bench vostrel-sort-bench vostrel-progress-bench
bench: deps
	-@$(MAKE) --no-print-directory deps PACKAGES="fdupes jdupes"
	cmake -S . -B $(BUILD) -DVOSTREL_BENCH=ON -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j$(JOBS) --target $(BENCH_TARGETS)
	$(BUILD)/bench/vostrel_bench
	$(BUILD)/bench/vostrel-sort-bench --cli $(BUILD)/src/cli/vostrel-cli \
	  --progress-bench $(BUILD)/bench/vostrel-progress-bench \
	  $(foreach n,$(BENCH_FILES),--files $(n)) --runs $(BENCH_RUNS) --work $(BENCH_WORK) \
	  $(if $(REFERENCE_CLI),--reference-cli $(REFERENCE_CLI))

# The fuzz targets under libFuzzer, AddressSanitizer and UBSan, each run for
# FUZZ_SECONDS on a fresh copy of its seeds; fails on any finding
# (fuzz/README.md). Needs clang and its libFuzzer runtime, so it installs
# FUZZ_PACKAGES, which nothing else needs.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_PACKAGES = clang-14 libclang-rt-14-dev llvm-14
.PHONY: fuzz
fuzz: deps
	@$(MAKE) --no-print-directory deps PACKAGES="$(FUZZ_PACKAGES)"
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++-14 -DVOSTREL_FUZZ=ON -DVOSTREL_SANITIZE=ON \
	  -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzz-targets
	fuzz/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(REL_BUILD) $(WIN_BUILD) $(WIN_TEST_BUILD) $(WIN_GUI_BUILD)
