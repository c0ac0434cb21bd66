# Countproof: `make run` and `make test` do all the set-up themselves.
BUILD ?= build
SAMPLES ?= samples
JOBS ?= $(shell nproc)

.PHONY: all setup configure build samples run run-command package test clean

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

# `make run` opens the demo recordings, all of them in the order they were
# recorded; `make run FILES="a.mp4 b.3gp"` opens those instead, and an empty
# `make run FILES=` the empty window.
ifeq ($(origin FILES),undefined)
RUN_FILES = $$(bash scripts/make-samples.sh --list $(SAMPLES))
RUN_NEEDS = samples
else
RUN_FILES = $(FILES)
RUN_NEEDS = build
endif
RUN_COMMAND = $(BUILD)/bin/countproof $(RUN_FILES)

run: $(RUN_NEEDS)
	$(RUN_COMMAND)

# Prints the shell command of `make run`, so that a test starts the program
# exactly as `make run` does.
run-command:
	@printf '%s\n' '$(subst ','\'',$(RUN_COMMAND))'

# The Debian package, made by CPack into $(BUILD)/.
package: build
	@cmake --build $(BUILD) --target package

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
