# One static library per layer directory, each able to see only its own headers and those of
# the layers below it, and linking only those layers:
#   ui, cli -> batch, keys -> engine -> platform
# (The texts users read sit between the front ends and batch/keys: kestrune_texts, made in
# ui/window/CMakeLists.txt, whose include view holds only its own headers.)
# A layer compiles against a folder of the build tree that holds links to the visible
# directories alone, so an #include "higher/x.h" in a lower layer fails to compile.
#
# kestrune_add_layer(DIR [BELOW dir...] SOURCES file...)
#   makes the library kestrune_<DIR> from the sources in DIR.
function(kestrune_add_layer dir)
  cmake_parse_arguments(LAYER "" "" "BELOW;SOURCES" ${ARGN})
  set(view ${CMAKE_BINARY_DIR}/layer-include/${dir})
  file(MAKE_DIRECTORY ${view})
  foreach(visible ${dir} ${LAYER_BELOW})
    if(NOT EXISTS ${view}/${visible})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${visible} ${view}/${visible} SYMBOLIC)
    endif()
  endforeach()
  add_library(kestrune_${dir} STATIC ${LAYER_SOURCES})
  target_include_directories(kestrune_${dir} PUBLIC ${view} ${CMAKE_BINARY_DIR}/generated)
  foreach(below ${LAYER_BELOW})
    target_link_libraries(kestrune_${dir} PUBLIC kestrune_${below})
  endforeach()
endfunction()
