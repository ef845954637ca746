# The first steps: `make` builds the program, `make run` also starts it,
# `make install` installs it (PREFIX, DESTDIR), and `make test` builds with
# g++, clang++ and clang++ under the sanitizers and runs every test. Each
# target calls CMake workflow presets (CMakePresets.json), which configure,
# build and test or package; each installs the Debian packages it needs first.
.PHONY: build run install test asan tsan bench package clean

PREFIX ?= /usr/local
DESTDIR ?=
# The Debian packages live in the system's Python, whatever python3 comes first on PATH.
PYTHON3 ?= /usr/bin/python3

# The program alone, in build/binary, with nothing else built.
build:
	@scripts/install-deps run
	cmake --workflow --preset binary

run: build
	./build/binary/talmorven

# The binary into PREFIX/bin, the manual into PREFIX/share/man/man6, the
# licence and changelog into PREFIX/share/doc/talmorven; all under DESTDIR if set.
install: build
	DESTDIR="$(DESTDIR)" cmake --install build/binary --prefix "$(PREFIX)"

# The four builds in turn, each to its end, then a line for each and a total.
test:
	@scripts/install-deps test
	scripts/run-tests gcc clang asan tsan

# Every test but the long runs, end-to-end ones included, and the fuzz run,
# under AddressSanitizer with UndefinedBehaviorSanitizer.
asan:
	@scripts/install-deps test
	scripts/run-tests asan

# Every test but the long runs, end-to-end ones included, under ThreadSanitizer.
tsan:
	@scripts/install-deps test
	scripts/run-tests tsan

bench:
	@scripts/install-deps bench
	cmake --workflow --preset release
	$(PYTHON3) bench/report.py build/release

# build/package/talmorven_<version>_<arch>.deb, from a stripped release build
# with Debian's flags.
package:
	@scripts/install-deps package
	cmake --workflow --preset package

clean:
	rm -rf build
