# Pyrelux: `make run` builds and starts the program, `make test` builds and runs every test.

MAKEFLAGS += --no-print-directory

BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

FUZZ_SECONDS ?= 30

# `make install` and `make uninstall`: the prefix (default the build's CMAKE_INSTALL_PREFIX,
# /usr/local), and a staging root put in front of it when set.
PREFIX ?=
DESTDIR ?=
export DESTDIR

# CTest under a virtual X server when there is one, so that the real-window tests run too.
CTEST = ctest --output-on-failure --no-tests=error -j $(JOBS)
XCTEST = if command -v xvfb-run >/dev/null 2>&1; then \
	    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" $(CTEST); else $(CTEST); fi
STAGE = bash scripts/stage

.PHONY: all setup setup-test configure build test quick sanitize fuzz run bench measure install uninstall clean

all: build

# What building and running need; setup-test adds what the tests need.
setup:
	@bash scripts/setup run

setup-test:
	@bash scripts/setup test

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Every test, each fuzz target for FUZZ_SECONDS, then every test again with the address
# and undefined-behaviour sanitizers. Each stage ends with one line saying how it went.
test: quick fuzz sanitize

# The normal build's tests only.
quick: setup-test
	@$(STAGE) quick sh -c 'cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null && \
	    cmake --build $(BUILD) -j $(JOBS) && cd $(BUILD) && $(XCTEST)'

sanitize: setup-test
	@$(STAGE) sanitize sh -c 'cmake -S . -B $(BUILD)-asan -DPYRELUX_SANITIZE=ON -DPYRELUX_BENCH=OFF $(CMAKE_FLAGS) \
	    >/dev/null && cmake --build $(BUILD)-asan -j $(JOBS) && cd $(BUILD)-asan && $(XCTEST)'

fuzz: setup-test
	@$(STAGE) fuzz bash scripts/fuzz $(FUZZ_SECONDS) $(BUILD)-fuzz

# Builds only the program and the sample pictures, and starts in the samples folder, so
# the first "Open Image" lists them.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target pyrelux samples
	@cd $(BUILD)/samples && ../pyrelux

bench: setup-test
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target pyrelux-bench
	@$(BUILD)/bench/pyrelux-bench

# The real dialog on a desktop of its own (Xvfb, openbox): frame rate and processor time by
# thread on the benchmarks' pictures, each case 5 times and again with PYRELUX_THREADS=1
# (about ten minutes). docs/performance.md says what it prints.
MEASURE_CASES ?= photo:1920x1080 ring:1920x1080 ring:640x480 photo:640x480
MEASURE_FLAGS ?= --repeat 5 --one-thread-too
measure: setup-test
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target pyrelux pyrelux-samples
	@/usr/bin/python3 tools/measure/measure-dialog --program $(BUILD)/pyrelux \
	    --samples-tool $(BUILD)/tools/pyrelux-samples --output $(BUILD)/measure $(MEASURE_FLAGS) $(MEASURE_CASES)

install: configure
	@cmake --build $(BUILD) -j $(JOBS) --target installed
	@cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

uninstall:
	@bash scripts/uninstall $(BUILD) $(PREFIX)

clean:
	@rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz
