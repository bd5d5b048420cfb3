# Compiles one-line probes through a layer's include view: each header of ALLOWED must compile,
# each of FORBIDDEN must fail because the view does not hold it (any other failure of a
# forbidden probe, such as a compiler that does not run, fails the check too).
#   cmake -DCOMPILER=... -DVIEW=... -DGENERATED=... -DWORK=... -DALLOWED=a;b -DFORBIDDEN=c;d
#         -P layer_probe.cmake
file(MAKE_DIRECTORY ${WORK})
set(failures "")
function(compile_probe header out_result out_output)
  string(MAKE_C_IDENTIFIER "${header}" name)
  set(probe ${WORK}/${name}.cc)
  file(WRITE ${probe} "#include \"${header}\"\n")
  execute_process(
    COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I${VIEW} -I${GENERATED} ${probe}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

foreach(header ${ALLOWED})
  compile_probe(${header} result output)
  if(NOT result EQUAL 0)
    string(APPEND failures "${header} should compile through ${VIEW}:\n${output}\n")
  endif()
endforeach()
foreach(header ${FORBIDDEN})
  compile_probe(${header} result output)
  if(result EQUAL 0)
    string(APPEND failures "${header} compiled through ${VIEW}, which must not see it\n")
  elseif(NOT output MATCHES "No such file or directory|file not found")
    string(APPEND failures "${header} failed through ${VIEW} for another reason:\n${output}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "${VIEW}: ${ALLOWED} seen; ${FORBIDDEN} refused")
