# Countproof: `make run` and `make test` do all the set-up themselves.
BUILD ?= build
SAMPLES ?= samples
JOBS ?= $(shell nproc)

.PHONY: all setup configure build samples run test clean

all: build

setup:
	@bash scripts/setup.sh

# ccache, when present, makes rebuilds in fresh build folders cheap.
LAUNCHER := $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LAUNCHER) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

samples: build
	@bash scripts/make-samples.sh $(BUILD)/bin/countproof-samplegen $(SAMPLES)

run: samples
	@echo "Demo recordings are in $(SAMPLES)/"
	$(BUILD)/bin/countproof

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
