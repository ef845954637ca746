# The first steps: `make` builds the program, `make run` also starts it,
# `make install` installs it (prefix, bindir, mandir, docdir, datarootdir and
# DESTDIR, as GNU spells them), `make web` makes the web page, and `make test`
# (or `make check`) builds with g++, clang++, clang++ under the sanitizers and
# emscripten (the page, tested in Chromium) and runs every test. Each target
# calls CMake presets (CMakePresets.json), which configure, build and test or
# package; each installs the Debian packages it needs first.
.PHONY: all build run install install-strip uninstall test check asan tsan bench package web clean

all: build

# GNU's installation directories. PREFIX is another name for prefix.
PREFIX ?= /usr/local
prefix = $(PREFIX)
exec_prefix = $(prefix)
bindir = $(exec_prefix)/bin
datarootdir = $(prefix)/share
mandir = $(datarootdir)/man
docdir = $(datarootdir)/doc/talmorven
DESTDIR =
# The Debian packages live in the system's Python, whatever python3 comes first on PATH.
PYTHON3 ?= /usr/bin/python3

# The build folder; another one (BINARY_DIR=...) keeps a test's build apart.
BINARY_DIR = build/binary
# CMake fixes the directories when it configures, and the manual names them:
# the build folder is configured again only when they or the presets changed,
# or at first.
directories = -DCMAKE_INSTALL_PREFIX="$(prefix)" -DCMAKE_INSTALL_BINDIR="$(bindir)" \
  -DCMAKE_INSTALL_DATAROOTDIR="$(datarootdir)" -DCMAKE_INSTALL_MANDIR="$(mandir)" -DCMAKE_INSTALL_DOCDIR="$(docdir)"
configured = $(BINARY_DIR)/make-directories.txt

# The program alone, in build/binary, with nothing else built.
build:
	@scripts/install-deps run
	@if [ ! -f $(BINARY_DIR)/CMakeCache.txt ] || [ CMakePresets.json -nt $(configured) ] || \
	    [ "$$(cat $(configured) 2>/dev/null)" != '$(directories)' ]; then \
	  echo 'cmake --preset binary -B $(BINARY_DIR) $(directories)'; \
	  cmake --preset binary -B $(BINARY_DIR) $(directories) && echo '$(directories)' >$(configured); \
	fi
	cmake --build $(BINARY_DIR) --target talmorven

run: build
	./$(BINARY_DIR)/talmorven

# The binary into bindir, the manual into mandir/man6, the licence and
# changelog into docdir; all under DESTDIR if set. After a build that is up
# to date nothing is built, and the build folder gains only the list of what
# was installed (install_manifest.txt), which uninstall reads.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BINARY_DIR)

install-strip: build
	DESTDIR="$(DESTDIR)" cmake --install $(BINARY_DIR) --strip

# What the last install put in place, by the list it wrote, under DESTDIR
# as install was given it; and the program's own doc folder once empty.
uninstall:
	@[ -f $(BINARY_DIR)/install_manifest.txt ] || { echo "nothing to uninstall: $(BINARY_DIR)/install_manifest.txt is missing" >&2; exit 1; }
	@while IFS= read -r file || [ -n "$$file" ]; do \
	  file="$(DESTDIR)$$file"; echo "rm -f $$file"; rm -f "$$file" || exit 1; \
	  case $$file in */doc/talmorven/*) rmdir "$${file%/*}" 2>/dev/null || true ;; esac; \
	done <$(BINARY_DIR)/install_manifest.txt

# The five builds in turn, each to its end, then a line for each and a total.
test:
	@scripts/install-deps test
	scripts/run-tests gcc clang asan tsan web

check: test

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
# with Debian's flags. MAINTAINER="Name <address>" names who answers for it;
# without one (nor DEBFULLNAME and DEBEMAIL), the last line says so.
package:
	@scripts/install-deps package
	$(if $(MAINTAINER),cmake --preset package -DTALMORVEN_MAINTAINER="$(MAINTAINER)" >/dev/null)
	cmake --workflow --preset package
	@if [ -f build/package/maintainer-notice.txt ]; then cat build/package/maintainer-notice.txt; fi

# build/web/talmorven.html: the program compiled to WebAssembly in one page
# that runs from disk, with no server; its tests run with make test.
web:
	@scripts/install-deps web
	cmake --preset web
	cmake --build --preset web-page

clean:
	rm -rf build
