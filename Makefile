# The two commands of the README. Each does its own set-up, so either works on a fresh machine.
JOBS ?= $(shell nproc)

.PHONY: run test check-includes bench fuzz deps build-release build-debug install package clean

deps:
	./scripts/install-deps

build-release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

build-debug: deps
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)

# Runs the game: in a window when there is a display, else it plays a campaign by itself.
run: build-release
	./scripts/run-game $(ARGS)

# Builds with the sanitizers and runs every test suite through CTest.
test: build-debug
	ctest --preset debug -j $(JOBS)

# Fails on an include across a forbidden line between rooms (docs/architecture.md), read
# from what the compiler recorded of the debug build.
check-includes: build-debug
	./scripts/check-includes build/debug

# Installs the release build under PREFIX (bin/, share/stuntcar/, the desktop entry, icon,
# metainfo and manual page). PREFIX=$$HOME/.local installs for one user without root.
PREFIX ?= /usr/local
install: build-release
	cmake --install build/release --prefix $(PREFIX)

# A Debian package of the release build in build/release/ (stuntcar_VERSION_ARCH.deb): the
# program in /usr/games, the fonts left to fonts-dejavu-core.
package: build-release
	cd build/release && cpack -G DEB

# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS (default 30).
fuzz: deps
	./scripts/run-fuzzers

bench: build-release
	./scripts/run-benchmarks

clean:
	rm -rf build
