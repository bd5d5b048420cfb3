# kestrune_add_test(NAME SOURCES... [LABELS label...]): one GoogleTest executable, its cases
# registered with ctest (with the labels given: `tsan` marks the suites ./test also runs under
# ThreadSanitizer).
# Built for Windows, GoogleTest is compiled from its sources (KESTRUNE_GOOGLETEST_SOURCE_DIR,
# Debian's by default) with the cross compiler, the independent cipher is the system's own
# (BCrypt) instead of OpenSSL, and each suite is one ctest test run through Wine (one Wine start
# per suite rather than per case). Every case reads the texts in Japanese (KESTRUNE_LANG=ja).
if(WIN32)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(KESTRUNE_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
      "GoogleTest's sources, compiled with the cross compiler (Debian's googletest package)")
  add_subdirectory(${KESTRUNE_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest
    EXCLUDE_FROM_ALL SYSTEM)
  set(KESTRUNE_TEST_CIPHER_LIBRARY bcrypt)
else()
  find_package(GTest REQUIRED)
  find_package(OpenSSL REQUIRED)
  include(GoogleTest)
  set(KESTRUNE_TEST_CIPHER_LIBRARY OpenSSL::Crypto)
endif()

# Test code is compiled unoptimised and without debug information (half the compile time of
# -O1): the product's code keeps the tree's flags, and the suites spend their time in it.
set(KESTRUNE_TEST_COMPILE_OPTIONS -O0 -g0)
if(KESTRUNE_SANITIZE)
  # The sanitizer trees keep their own light debug information for the reports' stacks.
  set(KESTRUNE_TEST_COMPILE_OPTIONS -O0)
endif()

# GoogleTest's and GoogleMock's headers, compiled once per tree and reused by every suite (they
# take most of a small suite's compile time). Made by an object library of its own, with the
# suites' flags, so that each suite may reuse it.
add_library(kestrune_test_pch OBJECT EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/support/test_pch.cc)
target_link_libraries(kestrune_test_pch PRIVATE kestrune_core GTest::gtest GTest::gmock)
target_compile_options(kestrune_test_pch PRIVATE ${KESTRUNE_TEST_COMPILE_OPTIONS})
target_precompile_headers(kestrune_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)

function(kestrune_add_test name)
  cmake_parse_arguments(ARG "" "" "LABELS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE kestrune_core kestrune_test_support GTest::gtest GTest::gtest_main GTest::gmock ${KESTRUNE_TEST_CIPHER_LIBRARY})
  target_compile_options(${name} PRIVATE ${KESTRUNE_TEST_COMPILE_OPTIONS})
  target_precompile_headers(${name} REUSE_FROM kestrune_test_pch)
  if(WIN32)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600 LABELS "windows;${ARG_LABELS}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 300 ENVIRONMENT KESTRUNE_LANG=ja LABELS "${ARG_LABELS}")
  endif()
endfunction()
