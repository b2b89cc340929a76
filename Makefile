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

PACKAGES = cmake g++ make libgtest-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev

.PHONY: deps build run test asan bench clean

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

# The main job on a generated sample folder: what Vostrel reads in a few
# keys, the black list in use, then the sorting run and the tree it wrote.
run: build
	rm -rf $(SAMPLE)
	$(BUILD)/tools/vostrel-sample $(SAMPLE)
	$(CLI) info $(SAMPLE)/kis7-home.key $(SAMPLE)/elapsing-kis2009.key
	@echo
	$(CLI) blacklist
	@echo
	$(CLI) sort $(SAMPLE)
	@echo
	@cd $(SAMPLE) && find !* | sort

test: build asan
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# The engine's tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
asan: deps
	cmake -S . -B $(ASAN_BUILD) -DVOSTREL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j$(JOBS) --target core_tests
	ASAN_OPTIONS=detect_leaks=1 $(ASAN_BUILD)/tests/core_tests --gtest_brief=1

# ReadKey on typical keys, then the whole sorting run on generated corpora
# of each size in BENCH_FILES against cp -r (fdupes and jdupes for
# reference), its memory, the gaps between its progress reports, and with
# REFERENCE_CLI=path its sorted tree against that binary's (bench/README.md).
BENCH_FILES ?= 20000 100000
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

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
