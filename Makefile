# Pyrelux: `make run` builds and starts the program, `make test` builds and runs every test.

BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

FUZZ_SECONDS ?= 30

.PHONY: all setup configure build test quick sanitize fuzz run bench install clean

all: build

setup:
	@bash scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Every test, each fuzz target for FUZZ_SECONDS, then every test again with the address
# and undefined-behaviour sanitizers.
test: quick fuzz sanitize

# The normal build's tests only; under a virtual X server when there is one, so that the
# real-window tests run too.
quick: build
	@cd $(BUILD) && if command -v xvfb-run >/dev/null 2>&1; then \
	    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" ctest --output-on-failure -j $(JOBS); \
	else ctest --output-on-failure -j $(JOBS); fi

sanitize: setup
	@cmake -S . -B $(BUILD)-asan -DPYRELUX_SANITIZE=ON -DPYRELUX_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)-asan -j $(JOBS)
	@cd $(BUILD)-asan && ctest --output-on-failure -j $(JOBS)

fuzz: setup
	@bash scripts/fuzz $(FUZZ_SECONDS) $(BUILD)-fuzz

# Starts in the generated samples folder, so the first "Open Image" lists them.
run: build
	@cd $(BUILD)/samples && ../pyrelux

bench: build
	@if [ -x $(BUILD)/bench/pyrelux-bench ]; then $(BUILD)/bench/pyrelux-bench; else echo "No benchmarks yet."; fi

install: build
	@cmake --install $(BUILD)

clean:
	@rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz
