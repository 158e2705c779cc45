# `make run` builds and starts the standalone synth, `make test` builds everything and runs every
# test; both install what is missing first. The README's ./run.sh and ./test.sh run the set-up
# script before make, for a machine that has no make yet. `make sanitize` builds everything with
# the address and undefined-behaviour sanitizers into a folder of its own and runs every test there.
# It builds at -O1, quick to compile and to run under the sanitizers, and the one optimisation level
# that no CMake build type uses (Debug -O0, RelWithDebInfo -O2, Release -O3, MinSizeRel -Os): GCC
# refuses some forced inlining at one level and not at another, so every level gets built.

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
SANITIZE_DIR ?= build-sanitize
JOBS ?= $(shell nproc)
STANDALONE := $(BUILD_DIR)/Kestrix_artefacts/$(BUILD_TYPE)/Standalone/Kestrix

.PHONY: all setup configure build test sanitize run bench clean

all: build

setup:
	./scripts/setup.sh

configure: setup
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	JOBS=$(JOBS) ./scripts/run_tests.sh $(BUILD_DIR)

sanitize: setup
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
		-DKESTRIX_SANITIZE=address,undefined
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	JOBS=$(JOBS) ./scripts/run_tests.sh $(SANITIZE_DIR)

run: build
	./scripts/run_standalone.sh $(STANDALONE)

bench: build
	./scripts/run_benchmarks.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
