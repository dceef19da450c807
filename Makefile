# make play   installs what is missing, builds, runs the game
# make test   installs what is missing, builds, runs every test
# make bench  builds optimized and runs the benchmarks
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SHOTS ?= $(CURDIR)/out

.PHONY: play test bench deps build-dev build-release asan clean

deps:
	@tools/install-deps

build-dev: deps
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)

build-release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target brindle

test: build-dev
	ctest --preset dev -j $(JOBS)

asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target brindle_bench
	build/release/brindle_bench

play: build-release
	@tools/play build/release/brindle "$(SHOTS)"

clean:
	rm -rf build
