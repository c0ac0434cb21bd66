# Countproof: `make run` and `make test` do all the set-up themselves.
BUILD ?= build
SAMPLES ?= samples
JOBS ?= $(shell nproc)

.PHONY: all setup configure build samples run test clean

all: build

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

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
