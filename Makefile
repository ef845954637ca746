# Two entry points: `make run` builds the program alone and starts it,
# `make test` builds with g++, clang++ and clang++ under the sanitizers and
# runs every test. Each target calls one CMake workflow preset
# (CMakePresets.json), which configures, builds and tests or packages.
.PHONY: run test build deps bench package clean asan tsan

# The Debian packages live in the system's Python, whatever python3 comes first on PATH.
PYTHON3 ?= /usr/bin/python3

deps:
	@scripts/install-deps

# The program alone, in build/gcc, with nothing else built.
build: deps
	cmake --workflow --preset binary

run: build
	./build/gcc/talmorven

test: deps
	cmake --workflow --preset gcc
	cmake --workflow --preset clang
	cmake --workflow --preset asan
	cmake --workflow --preset tsan

# Every test but the long runs, end-to-end ones included, and the fuzz run,
# under AddressSanitizer with UndefinedBehaviorSanitizer.
asan: deps
	cmake --workflow --preset asan

# Every test but the long runs, end-to-end ones included, under ThreadSanitizer.
tsan: deps
	cmake --workflow --preset tsan

bench: deps
	cmake --workflow --preset release
	$(PYTHON3) bench/report.py build/release

# build/package/talmorven_<version>_<arch>.deb, from a stripped release build.
package: deps
	cmake --workflow --preset package

clean:
	rm -rf build
