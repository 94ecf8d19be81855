# Entry points. `make test` and `make demo` do every set-up step on a fresh machine.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= 2

.PHONY: all deps configure build test test-asan demo bench format clean

all: build

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j$(JOBS)

# Every test: the regular build, then the host code again under ASan and UBSan.
test: build
	scripts/run-tests $(BUILD)
	$(MAKE) test-asan

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOSTREL_SANITIZE=ON -DOSTREL_BUILD_UI=OFF
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	scripts/run-tests $(ASAN_BUILD) -LE slow

demo: build
	scripts/demo $(BUILD)

bench: build
	bench/run $(BUILD)

format:
	git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
