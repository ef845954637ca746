# The first steps: `make` builds the program, `make run` also starts it,
# `make install` installs it (PREFIX, DESTDIR), `make web` makes the web page,
# and `make test` builds with g++, clang++, clang++ under the sanitizers and
# emscripten (the page, tested in Chromium) and runs every test. Each target
# calls CMake workflow presets (CMakePresets.json), which configure, build and
# test or package; each installs the Debian packages it needs first.
.PHONY: build run install test asan tsan bench package web clean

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
	scripts/run-tests gcc clang asan tsan web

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
	cmake --preset web
	cmake --build --preset web-page
	$(PYTHON3) bench/report.py build/release

# build/package/talmorven_<version>_<arch>.deb, from a stripped release build
# with Debian's flags.
package:
	@scripts/install-deps package
	cmake --workflow --preset package

# build/web/talmorven.html: the program compiled to WebAssembly in one page
# that runs from disk, with no server; its tests run with make test.
web:
	@scripts/install-deps web
	cmake --preset web
	cmake --build --preset web-page

clean:
	rm -rf build
