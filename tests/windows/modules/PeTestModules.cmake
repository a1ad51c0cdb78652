# Add-on modules that the PE reader's Windows test reads: built into pe-modules/ beside windows_tests.exe.
# Each names its compiler itself, so that both builds (32-bit and 64-bit) make the same 32-bit and 64-bit
# modules; the C runtime is left out so that a module imports exactly what its source asks for.
set(pe_module_sources ${CMAKE_CURRENT_LIST_DIR})
set(pe_module_folder ${CMAKE_BINARY_DIR}/pe-modules)
find_program(PE_MODULE_CC_32 i686-w64-mingw32-gcc-posix REQUIRED)
find_program(PE_MODULE_CC_64 x86_64-w64-mingw32-gcc-posix REQUIRED)
find_program(PE_MODULE_RC_32 i686-w64-mingw32-windres REQUIRED)
set(pe_module_flags -O2 -Wall -shared -nostdlib -s)

add_custom_command(
    OUTPUT ${pe_module_folder}/Plain32.dll
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pe_module_folder}
    COMMAND ${PE_MODULE_CC_32} ${pe_module_flags} -Wl,--entry,_DllEntry@12 -o ${pe_module_folder}/Plain32.dll
            ${pe_module_sources}/PlainModule.c -lkernel32
    DEPENDS ${pe_module_sources}/PlainModule.c
    VERBATIM)
add_custom_command(
    OUTPUT ${pe_module_folder}/Plain64.dll
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pe_module_folder}
    COMMAND ${PE_MODULE_CC_64} ${pe_module_flags} -Wl,--entry,DllEntry -o ${pe_module_folder}/Plain64.dll
            ${pe_module_sources}/PlainModule.c -lkernel32
    DEPENDS ${pe_module_sources}/PlainModule.c
    VERBATIM)
add_custom_command(
    OUTPUT ${pe_module_folder}/SimConnectClient32.dll
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pe_module_folder}
    COMMAND ${PE_MODULE_RC_32} -O coff --include-dir ${pe_module_sources} -o ${pe_module_folder}/SimConnectClient.res.o
            ${pe_module_sources}/SimConnectClient.rc
    COMMAND ${PE_MODULE_CC_32} ${pe_module_flags} -Wl,--entry,_DllEntry@12 -o ${pe_module_folder}/SimConnectClient32.dll
            ${pe_module_sources}/SimConnectClient.c ${pe_module_folder}/SimConnectClient.res.o -lmsvcr90 -lkernel32
    DEPENDS ${pe_module_sources}/SimConnectClient.c ${pe_module_sources}/SimConnectClient.rc
            ${pe_module_sources}/SimConnectClient.manifest
    VERBATIM)
# A DLL that an add-on imports, under a DirectX name that no system holds (d3dx9_99.dll), and its client.
add_custom_command(
    OUTPUT ${pe_module_folder}/d3dx9_99.dll ${pe_module_folder}/libd3dx9_99.a
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pe_module_folder}
    COMMAND ${PE_MODULE_CC_32} ${pe_module_flags} -Wl,--entry,_DllEntry@12 -o ${pe_module_folder}/d3dx9_99.dll
            -Wl,--out-implib,${pe_module_folder}/libd3dx9_99.a ${pe_module_sources}/PlainModule.c -lkernel32
    DEPENDS ${pe_module_sources}/PlainModule.c
    VERBATIM)
add_custom_command(
    OUTPUT ${pe_module_folder}/ImportClient32.dll
    COMMAND ${PE_MODULE_CC_32} ${pe_module_flags} -Wl,--entry,_DllEntry@12 -o ${pe_module_folder}/ImportClient32.dll
            ${pe_module_sources}/ImportClient.c ${pe_module_folder}/libd3dx9_99.a -lkernel32
    DEPENDS ${pe_module_sources}/ImportClient.c ${pe_module_folder}/libd3dx9_99.a
    VERBATIM)
add_custom_command(
    OUTPUT ${pe_module_folder}/StandIn32.exe
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pe_module_folder}
    COMMAND ${PE_MODULE_CC_32} -O2 -Wall -nostdlib -s -mwindows -Wl,--entry,_StandInEntry@0
            -o ${pe_module_folder}/StandIn32.exe ${pe_module_sources}/StandIn.c -lkernel32
    DEPENDS ${pe_module_sources}/StandIn.c
    VERBATIM)
add_custom_target(pe_test_modules DEPENDS ${pe_module_folder}/StandIn32.exe ${pe_module_folder}/Plain32.dll ${pe_module_folder}/Plain64.dll
                                          ${pe_module_folder}/SimConnectClient32.dll ${pe_module_folder}/d3dx9_99.dll
                                          ${pe_module_folder}/ImportClient32.dll)
add_dependencies(windows_tests pe_test_modules)
