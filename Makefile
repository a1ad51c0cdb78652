# make test  - builds everything and runs every test (native core, and Windows under Wine side by side)
# make demo  - builds Tarvik.exe and walks through it on a sample FSX installation under Wine
# make test-soak - the Windows suite SOAK_ROUNDS times (default 3), each round in a new random order
# make test-64 - the Windows tests against the 64-bit build of the same sources
# make bench - prints Tarvik's costs beside bare programs doing the same work (figures only)
# make triage - builds build/native/tarvik-triage, support's reader of a folder of reports
# make fuzz  - fuzzes the core's input readers with libFuzzer (clang), FUZZ_SECONDS (default 60) each
SHELL := /bin/bash
MAKEFLAGS += --no-print-directory
.DEFAULT_GOAL := test
.PHONY: deps deps-native deps-mingw deps-mingw64 deps-wine deps-demo deps-fuzz native windows windows64 triage test test-native test-windows test-soak test-64 demo bench lint lint-layers fuzz clean

# Each part installs what it needs (tools/install-deps.sh), and the installs come one after another, never
# two at once; so `make test` builds with the compilers while Wine is still being installed.
deps: deps-wine
deps-native:
	@tools/install-deps.sh native
deps-mingw: deps-native
	@tools/install-deps.sh mingw
deps-mingw64: deps-mingw
	@tools/install-deps.sh mingw64
deps-wine: deps-mingw
	@tools/install-deps.sh wine
deps-demo: deps-wine
	@tools/install-deps.sh demo
deps-fuzz: deps-native
	@tools/install-deps.sh fuzz

# BESIDE: a command prefix for the parts of `make test` that run beside the Windows tests.
native: deps-native
	@$(BESIDE) cmake --preset native >/dev/null
	@$(BESIDE) cmake --build --preset native

triage: deps-native
	@cmake --preset native >/dev/null
	@cmake --build --preset native --target tarvik-triage triage_demo_desk

# The shipped 32-bit program with its tests, and the same sources for 64-bit Windows (`make test-64`),
# which must build cleanly too: it catches pointer-size mistakes.
windows: deps-mingw
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows

windows64: deps-mingw64
	@cmake --preset windows64 >/dev/null
	@cmake --build --preset windows64

# The Windows tests run side by side, one Wine prefix for each processor.
WINE_WORKERS ?= $(shell nproc)

test-native: native
	@$(BESIDE) ctest --preset native

# WINDOWS_TESTS_AFTER: what must be done before the Windows tests start.
test-windows: windows deps-wine $(WINDOWS_TESTS_AFTER)
	@cmake -DEXE=build/windows/Tarvik.exe -DOBJDUMP=i686-w64-mingw32-objdump -P cmake/CheckImports.cmake
	@TARVIK_BUILD=windows tools/wine-session.sh --workers $(WINE_WORKERS) ctest --preset windows

# Both builds run while Wine is still being installed, the 32-bit one first; the Windows tests start when both
# are done, as a flow's waits are polled and so cost more processor time the longer a busy machine makes them.
# The native tests, which are short, run beside them at a lower priority. Each part's output is printed
# whole when it ends.
test: lint-layers
	@$(MAKE) -j3 --output-sync=target BESIDE="nice -n 10" WINDOWS_TESTS_AFTER=native test-native test-windows

# Finds the tests that fail only now and then, or only after another: every round runs the whole Windows
# suite on the shipped build in a new order, in the same prefixes, and the rounds' failures are named.
SOAK_ROUNDS ?= 3
test-soak: windows deps-wine
	@TARVIK_BUILD=windows tools/wine-session.sh --workers $(WINE_WORKERS) tools/soak.sh windows $(SOAK_ROUNDS)

test-64: windows64 deps-wine
	@TARVIK_BUILD=windows64 tools/wine-session.sh --workers $(WINE_WORKERS) ctest --preset windows64

demo: deps-demo windows triage
	@tools/demo.sh

# Tarvik's costs beside bare programs doing the same work, from release code; figures are printed,
# never judged. BENCH_DIR holds the builds and the generated inputs.
BENCH_DIR ?= build/bench
bench: deps-mingw64 deps-wine
	@tests/bench/run-bench.sh $(BENCH_DIR)

# libFuzzer with ASan and UBSan in build/fuzz; each target starts from its committed corpus, and what
# it finds stays under build/fuzz. `make test` replays the committed corpora without clang.
FUZZ_SECONDS ?= 60
fuzz: deps-fuzz
	@cmake -S . -B build/fuzz -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	    -DCMAKE_CXX_COMPILER=clang++ -DTARVIK_FUZZ=ON >/dev/null
	@cmake --build build/fuzz --target fuzzers -j2
	@tests/fuzz/run-fuzzers.sh build/fuzz $(FUZZ_SECONDS)

# The layer order of README.md, then clang-tidy over the portable core (the files that build without Windows).
lint: lint-layers native
	@clang-tidy --quiet -p build/native $$(git ls-files 'core/*.cpp' 'catalogue/*.cpp' 'app/*.cpp' 'sim/*.cpp' \
	    'probes/*.cpp' 'report/*.cpp' 'repairs/*.cpp' 'checks/*.cpp' 'triage/*.cpp' \
	    | grep -v -e '_win\.cpp$$' -e 'app/TarvikApp.cpp' -e 'app/WinMain.cpp')

lint-layers:
	@tools/check-layers.sh

clean:
	rm -rf build
