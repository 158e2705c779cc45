# `make run` builds and starts the standalone synth, `make test` builds everything and runs every
# test; both install what is missing first. The README's ./run.sh and ./test.sh run the set-up
# script before make, for a machine that has no make yet.

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
STANDALONE := $(BUILD_DIR)/Kestrix_artefacts/$(BUILD_TYPE)/Standalone/Kestrix

.PHONY: all setup configure build test run bench clean

all: build

setup:
	./scripts/setup.sh

configure: setup
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	./scripts/run_tests.sh $(BUILD_DIR)

run: build
	./scripts/run_standalone.sh $(STANDALONE)

bench: build
	./scripts/run_benchmarks.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
