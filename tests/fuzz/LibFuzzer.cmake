# Bounded libFuzzer runs of every parser, as tests of the ordinary build, when
# clang with its fuzzer runtime is installed (tools/deps.sh installs it). The
# drivers come from a separate clang build of the engine and the system layer
# (ExternalProject), so the GCC build stays as it is; without clang only the
# seeded mutation test (FuzzTargetsTest.cpp) runs.
set(CLIENT_FUZZ_SECONDS 3 CACHE STRING "seconds of libFuzzer run per parser in the test suite")
set(CLIENT_FUZZ_JOBS 2 CACHE STRING "parallel jobs of the clang build of the fuzz drivers")

find_program(CLIENT_CLANGXX clang++)
set(CLIENT_LIBFUZZER OFF)
if(CLIENT_CLANGXX)
  set(probe_dir ${CMAKE_BINARY_DIR}/fuzz-probe)
  file(MAKE_DIRECTORY ${probe_dir})
  file(WRITE ${probe_dir}/probe.cpp
       "#include <cstddef>\n#include <cstdint>\nextern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
  execute_process(
    COMMAND ${CLIENT_CLANGXX} -fsanitize=fuzzer,address ${probe_dir}/probe.cpp -o ${probe_dir}/probe
    RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  if(probe_result EQUAL 0)
    set(CLIENT_LIBFUZZER ON)
  endif()
endif()

if(NOT CLIENT_LIBFUZZER)
  message(STATUS "libFuzzer runs: off (no clang++ with the fuzzer runtime)")
  return()
endif()
message(STATUS "libFuzzer runs: on (${CLIENT_CLANGXX})")

include(ExternalProject)
set(FUZZ_BUILD_DIR ${CMAKE_BINARY_DIR}/fuzz-drivers)
# Not all of -fsanitize=undefined: clang 14 cannot compile the engine's
# coroutines with some of its checks.
set(FUZZ_UB_CHECKS "float-cast-overflow,signed-integer-overflow,shift,bounds,null,return")
set(FUZZ_SANITIZERS "-fsanitize=fuzzer-no-link,address,${FUZZ_UB_CHECKS} -fno-sanitize-recover=all")
ExternalProject_Add(fuzz_drivers_clang
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${FUZZ_BUILD_DIR}
  CMAKE_GENERATOR ${CMAKE_GENERATOR}
  CMAKE_ARGS
    -DCMAKE_CXX_COMPILER=${CLIENT_CLANGXX}
    -DCMAKE_C_COMPILER=clang
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
    # Line tables are all a crash report needs, and they build much faster.
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG"
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG"
    -DCLIENT_FUZZ_DRIVERS=ON
    -DCLIENT_WERROR=OFF
    -DCLIENT_BUILD_TESTS=OFF
    -DCLIENT_BUILD_BENCH=OFF
    "-DCMAKE_CXX_FLAGS=${FUZZ_SANITIZERS}"
    "-DCMAKE_C_FLAGS=${FUZZ_SANITIZERS}"
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,${FUZZ_UB_CHECKS}"
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${FUZZ_BUILD_DIR} --target fuzz_drivers -j ${CLIENT_FUZZ_JOBS}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)

set(FUZZ_RUN_DIR ${CMAKE_BINARY_DIR}/fuzz-runs)
include(${CMAKE_CURRENT_LIST_DIR}/Targets.cmake)
foreach(name ${FUZZ_TARGETS})
  file(MAKE_DIRECTORY ${FUZZ_RUN_DIR}/${name})
  # The corpus folder keeps what earlier runs found; crashes are kept beside it.
  add_test(NAME libfuzzer_${name}
           COMMAND ${FUZZ_BUILD_DIR}/tests/fuzz/fuzz_${name} -max_total_time=${CLIENT_FUZZ_SECONDS} -seed=417
                   -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1
                   -artifact_prefix=${FUZZ_RUN_DIR}/${name}/ ${FUZZ_RUN_DIR}/${name}/corpus
           WORKING_DIRECTORY ${FUZZ_RUN_DIR}/${name})
  set_tests_properties(libfuzzer_${name} PROPERTIES TIMEOUT 120 ENVIRONMENT
                       "ASAN_OPTIONS=detect_leaks=0;UBSAN_OPTIONS=print_stacktrace=1")
endforeach()
