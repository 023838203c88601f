# Pyrelux: `make run` builds and starts the program, `make test` builds and runs every test.

BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all setup configure build test run bench install clean

all: build

setup:
	@bash scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Starts in the generated samples folder, so the first "Open Image" lists them.
run: build
	@cd $(BUILD)/samples && ../pyrelux

bench: build
	@if [ -x $(BUILD)/bench/pyrelux-bench ]; then $(BUILD)/bench/pyrelux-bench; else echo "No benchmarks yet."; fi

install: build
	@cmake --install $(BUILD)

clean:
	@rm -rf $(BUILD)
