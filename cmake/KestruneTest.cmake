# kestrune_add_test(NAME SOURCES... [LABELS label...]): one GoogleTest executable, its cases
# registered with ctest (with the labels given: `tsan` marks the suites ./test also runs under
# ThreadSanitizer).
find_package(GTest REQUIRED)
find_package(OpenSSL REQUIRED)
include(GoogleTest)

function(kestrune_add_test name)
  cmake_parse_arguments(ARG "" "" "LABELS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE kestrune_core kestrune_test_support GTest::gtest GTest::gtest_main GTest::gmock OpenSSL::Crypto)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS "${ARG_LABELS}")
endfunction()
