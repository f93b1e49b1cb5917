# `make run` and `make test` do all the set-up on a fresh Debian 12 machine.
JOBS ?= $(shell nproc)

.PHONY: deps build run test asan bench fuzz clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

# Quiet: only the program is built, and nothing is printed unless a first build starts or the
# build fails (scripts/build-program.sh).
run: deps
	@bash scripts/build-program.sh $(JOBS)
	@cd data && ../build/bin/lirato-ai

test: build
	ctest --preset default -j $(JOBS)

asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench: build
	bash bench/run.sh

# Builds the fuzz targets with clang and runs each for FUZZ_SECONDS (10 by default).
fuzz: deps
	bash scripts/fuzz.sh

clean:
	rm -rf build build-asan build-fuzz
