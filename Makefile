# make play   installs what is missing, builds, runs the game
# make test   installs what is missing, builds, runs every test
# make bench  builds optimized and runs the benchmarks
# make web    builds the game for the browser into build/web (index.html, .js, .wasm, .data)
# make test-web  builds it and plays it in headless Chromium (screenshots in out/web)
# make deb    builds the Debian package into build/deb and checks it (lintian, appstreamcli)
# make fuzz   builds the libFuzzer targets (clang) and runs each for FUZZ_SECONDS (default 60)
# make monkey random taps, keys and waits on the ASan binary from every scene (MONKEY_SEEDS)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SHOTS ?= $(CURDIR)/out
FUZZ_SECONDS ?= 60
FUZZ_PARALLEL ?= 2
MONKEY_SEEDS ?= 1 2 3 4
MONKEY_EVENTS ?= 2000

.PHONY: play test bench deps deps-play build-play build-dev build-release asan fuzz monkey clean web test-web deb

deps:
	@tools/install-deps

build-dev: deps
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)

deps-play:
	@tools/install-deps play

# The game alone: what playing needs, without the test libraries, the JDK or the benchmarks.
build-play: deps-play
	cmake --preset play >/dev/null
	cmake --build --preset play -j $(JOBS)

build-release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target brindle

test: build-dev
	ctest --preset dev -j $(JOBS)

asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

fuzz: deps
	JOBS=$(JOBS) tools/fuzz $(FUZZ_SECONDS) $(FUZZ_PARALLEL)

monkey: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS) --target brindle
	tools/monkey-all build/asan/brindle $(MONKEY_EVENTS) $(MONKEY_SEEDS)

bench: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target brindle_bench
	build/release/brindle_bench

play: build-play
	@tools/play build/play/brindle "$(SHOTS)"

web:
	@tools/install-deps web
	tools/web-deps $(JOBS)
	NODE_PATH=/usr/share/nodejs cmake --preset web >/dev/null
	cmake --build --preset web -j $(JOBS)

# Debian's python, which has the packages that install-deps installed.
test-web: web
	/usr/bin/python3 tests/web/test_web.py build/web "$(SHOTS)/web"

deb:
	@tools/install-deps deb
	tools/make-deb $(JOBS)

clean:
	rm -rf build
