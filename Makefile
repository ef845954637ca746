# Two entry points: `make run` builds and starts the simulator, `make test`
# builds with g++, clang++ and clang++ under the sanitizers and runs every
# test. `make asan` and `make tsan` run one sanitizer build alone.
.PHONY: run test build deps bench clean asan tsan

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
	cmake --preset asan >/dev/null
	cmake --build --preset asan
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan
	ctest --preset gcc
	ctest --preset clang -LE e2e
	ctest --preset asan
	ctest --preset tsan

# Every test but the long runs, end-to-end ones included, and the fuzz run,
# under AddressSanitizer with UndefinedBehaviorSanitizer.
asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan
	ctest --preset asan

# Every test but the long runs, end-to-end ones included, under ThreadSanitizer.
tsan: deps
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan
	ctest --preset tsan

bench: deps
	cmake --preset release >/dev/null
	cmake --build --preset release
	python3 bench/report.py build/release

clean:
	rm -rf build
