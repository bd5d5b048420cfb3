# kestrune_resolve_build_id(OUT_VAR): the build id for --version. KESTRUNE_BUILD_ID when set;
# else `git describe --always --dirty` of CMAKE_SOURCE_DIR, only when that folder is the top of
# a git checkout (a source tree unpacked inside another repository must not take its id);
# else "unknown". Any git failure gives "unknown"; the id keeps only [A-Za-z0-9._+-] so it is
# safe inside a C string.
function(kestrune_resolve_build_id out_var)
  set(id "${KESTRUNE_BUILD_ID}")
  if(id STREQUAL "")
    set(id "unknown")
    find_package(Git QUIET)
    if(GIT_FOUND)
      execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${CMAKE_SOURCE_DIR}" rev-parse --show-toplevel
                      RESULT_VARIABLE top_result OUTPUT_VARIABLE top ERROR_QUIET
                      OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(top_result EQUAL 0)
        file(REAL_PATH "${top}" top_real)
        file(REAL_PATH "${CMAKE_SOURCE_DIR}" source_real)
        if(top_real STREQUAL source_real)
          execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${CMAKE_SOURCE_DIR}" describe --always --dirty
                          RESULT_VARIABLE describe_result OUTPUT_VARIABLE described ERROR_QUIET
                          OUTPUT_STRIP_TRAILING_WHITESPACE)
          if(describe_result EQUAL 0 AND NOT described STREQUAL "")
            set(id "${described}")
          endif()
        endif()
      endif()
    endif()
  endif()
  string(REGEX REPLACE "[^A-Za-z0-9._+-]" "_" id "${id}")
  set(${out_var} "${id}" PARENT_SCOPE)
endfunction()
