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

function(kestrune_add_test name)
  cmake_parse_arguments(ARG "" "" "LABELS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE kestrune_core kestrune_test_support GTest::gtest GTest::gtest_main GTest::gmock ${KESTRUNE_TEST_CIPHER_LIBRARY})
  if(WIN32)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600 LABELS "windows;${ARG_LABELS}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 300 ENVIRONMENT KESTRUNE_LANG=ja LABELS "${ARG_LABELS}")
  endif()
endfunction()
