# Registers the fuzz runs with CTest: each target for a bounded time, built
# in a folder of its own so they can run side by side. Skipped when
# clang++ or its fuzzer runtime is not there.
find_program(TW_FUZZ_CLANG NAMES clang++ clang++-14)
# A minute each in CI; a short run on a developer's machine, so that running
# the tests again stays quick.
if(DEFINED ENV{CI})
  set(TW_FUZZ_SECONDS 60)
else()
  set(TW_FUZZ_SECONDS 10)
endif()
if(DEFINED ENV{TW_FUZZ_SECONDS})
  set(TW_FUZZ_SECONDS $ENV{TW_FUZZ_SECONDS})
endif()
foreach(target input_decoder score_file recording net_message)
  add_test(NAME fuzz.${target}
    COMMAND bash ${CMAKE_SOURCE_DIR}/fuzz/run.sh ${CMAKE_BINARY_DIR}/fuzz-${target} ${target})
  set_tests_properties(fuzz.${target} PROPERTIES
    TIMEOUT 900 SKIP_RETURN_CODE 77 ENVIRONMENT "TW_FUZZ_SECONDS=${TW_FUZZ_SECONDS}")
  if(NOT TW_FUZZ_CLANG)
    set_tests_properties(fuzz.${target} PROPERTIES DISABLED TRUE)
  endif()
endforeach()
