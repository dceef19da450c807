# make play   installs what is missing, builds, runs the game
# make test   installs what is missing, builds, runs every test
# make bench  builds optimized and runs the benchmarks
# make web    builds the game for the browser into build/web (index.html, .js, .wasm, .data)
# make test-web  builds it and plays it in headless Chromium (screenshots in out/web)
# make deb    builds the Debian package into build/deb and checks it (lintian, appstreamcli)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SHOTS ?= $(CURDIR)/out

.PHONY: play test bench deps build-dev build-release asan clean web test-web deb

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
