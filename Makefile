# Two entry points: `make run` builds and starts the simulator, `make test`
# builds with g++ and clang++ and runs every test.
.PHONY: run test build deps bench clean

deps:
	@scripts/install-deps

build: deps
	cmake --preset gcc >/dev/null
	cmake --build --preset gcc

run: build
	./build/gcc/talmorven

test: deps
	cmake --preset gcc >/dev/null
	cmake --build --preset gcc
	cmake --preset clang >/dev/null
	cmake --build --preset clang
	ctest --preset gcc
	ctest --preset clang -LE e2e

bench: deps
	cmake --preset release >/dev/null
	cmake --build --preset release
	python3 bench/report.py build/release

clean:
	rm -rf build
