# make test  - builds everything and runs every test (native core, then Windows under Wine)
# make demo  - builds Tarvik.exe and walks through it on a sample FSX installation under Wine
SHELL := /bin/bash
.DEFAULT_GOAL := test
.PHONY: deps native windows test test-native test-windows demo lint clean

deps:
	@tools/install-deps.sh

native: deps
	@cmake --preset native >/dev/null
	@cmake --build --preset native

# The shipped 32-bit program, and the build that this machine's Wine runs for the tests: the same
# one where Wine runs 32-bit code, else the 64-bit build of the same sources.
windows: deps
	@cmake --preset windows >/dev/null
	@. tools/wine-env.sh; if [ "$$TARVIK_TEST_PRESET" = windows ]; then cmake --build --preset windows; \
	else cmake --build --preset windows --target Tarvik && cmake --preset $$TARVIK_TEST_PRESET >/dev/null && \
	    cmake --build --preset $$TARVIK_TEST_PRESET; fi

test-native: native
	@ctest --preset native

test-windows: windows
	@cmake -DEXE=build/windows/Tarvik.exe -DOBJDUMP=i686-w64-mingw32-objdump -P cmake/CheckImports.cmake
	@. tools/wine-env.sh; tools/wine-session.sh ctest --preset $$TARVIK_TEST_PRESET

test: test-native test-windows

demo: windows
	@tools/demo.sh

# clang-tidy over the portable core (the files that build without Windows).
lint: native
	@clang-tidy --quiet -p build/native $$(git ls-files 'core/*.cpp' 'catalogue/*.cpp' 'app/*.cpp' 'sim/*.cpp' \
	    'report/*.cpp' | grep -v -e '_win\.cpp$$' -e 'app/TarvikApp.cpp' -e 'app/WinMain.cpp')

clean:
	rm -rf build
