# Entry points. `make test` and `make demo` do every set-up step on a fresh machine.
BUILD ?= build
ASAN_BUILD ?= build-asan
WINDOWS_BUILD ?= build-windows
FUZZ_BUILD ?= build-fuzz
# Seconds each fuzz target runs under `make fuzz`; `make test` runs each one briefly.
FUZZ_SECONDS ?= 180
FUZZ_SMOKE_SECONDS ?= 5
JOBS ?= 2
# Whether the regular build has the unit tests; `make test` runs them in the sanitizer build.
UNIT_TESTS ?= ON
# A staged installation whose launcher runtime the sanitizer build copies instead of compiling it
# again (`make test` names the regular build's, which it has just built); empty: compile it.
LAUNCHER_RUNTIME ?=

.PHONY: all deps configure build dist test-dist windows test test-asan asan-build test-windows windows-build fuzz \
        fuzz-build demo bench format clean

all: build

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_UNIT_TESTS=$(UNIT_TESTS)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

# The three packages: $(BUILD)/ostrel_<version>_amd64.deb (checked by lintian), the portable
# $(BUILD)/ostrel-<version>-linux-x86_64.tar.gz, with the manual pages made from --help, and the
# Windows zip of `make windows`.
dist: build windows
	scripts/make-dist $(BUILD)

test-dist: dist
	scripts/run-tests $(BUILD) -L dist

# The Windows installation: the generator and our tools cross-compiled, windres.exe and ld.exe
# built once per machine (cached outside the clone), assembled into $(BUILD)/ostrel-windows/ and
# $(BUILD)/ostrel-windows.zip.
windows: build windows-build
	scripts/make-windows $(BUILD) $(WINDOWS_BUILD)

# Every test: the regular build (with the Windows installation, which the wine proofs run), then
# the host code again under ASan and UBSan, and the Windows host's platform under wine64. The unit
# tests run once, in the sanitizer build: the regular build leaves them out. The sanitizer build
# stages the launcher runtime the regular build has just cross-compiled instead of compiling the
# same objects again. The packages and their tests, which wait on lintian, dpkg and Maven one core
# at a time, are made while the sanitizer build compiles and runs its tests; the Windows host's few
# tests run while each fuzz target runs for its fixed few seconds.
test: UNIT_TESTS = OFF
test: LAUNCHER_RUNTIME = $(CURDIR)/$(BUILD)/ostrel
test: build windows
	scripts/fetch-windows-java >/dev/null
	scripts/run-tests $(BUILD) -LE dist
	scripts/side-by-side $(BUILD)/test-dist.log $(MAKE) test-dist UNIT_TESTS=$(UNIT_TESTS) -- \
	  $(MAKE) test-asan LAUNCHER_RUNTIME=$(LAUNCHER_RUNTIME)
	scripts/side-by-side $(BUILD)/test-windows.log $(MAKE) test-windows -- \
	  scripts/run-fuzz $(ASAN_BUILD) $(FUZZ_SMOKE_SECONDS)

# The host code again under ASan and UBSan, built by clang with the fuzz targets beside the tests:
# the sanitized core serves both, so a test run compiles it once. The fuzz targets here are
# unoptimised, which is enough for the few seconds `make test` gives each; `make fuzz` has its own
# optimised build.
test-asan: asan-build
	scripts/run-tests $(ASAN_BUILD) -LE slow

asan-build: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOSTREL_SANITIZE=ON -DOSTREL_FUZZ=ON \
	  -DOSTREL_BUILD_UI=OFF -DOSTREL_WINE_TESTS=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DOSTREL_LAUNCHER_RUNTIME_FROM=$(LAUNCHER_RUNTIME)
	cmake --build $(ASAN_BUILD) -j$(JOBS)

# The generator as a Windows program (ostrelc.exe and the tests of the Windows host), built with
# the mingw-w64 cross compiler; the tests run under wine64.
windows-build: deps
	cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake
	cmake --build $(WINDOWS_BUILD) -j$(JOBS)

test-windows: windows-build
	ctest --test-dir $(WINDOWS_BUILD) --output-on-failure

# The fuzz targets, built by clang with libFuzzer in a folder of their own.
fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_FUZZ=ON \
	  -DOSTREL_BUILD_UI=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzz_targets

fuzz: fuzz-build
	scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

demo: build
	scripts/demo $(BUILD)

bench: build
	bench/run $(BUILD)

format:
	git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD)
