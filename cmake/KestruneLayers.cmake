# One static library per layer directory, each able to see only its own headers and those of
# the layers below it, and linking only those layers:
#   ui, cli, web -> texts -> batch, keys -> engine -> platform
# A layer compiles against a folder of the build tree that holds links to the visible
# directories alone, so an #include "higher/x.h" in a lower layer fails to compile.

# What the front ends stand on; the offline page's core, compiled apart, sees these alone.
set(KESTRUNE_PAGE_LAYERS texts batch keys engine platform)

# kestrune_layer_view(DIR OUT_VIEW [BELOW dir...])
#   makes the include folder of layer DIR (links to DIR and the layers below it, nothing else,
#   whatever an earlier configure left there) and sets OUT_VIEW to its path. The offline page's
#   build, which compiles sources rather than linking layers, includes through one too.
function(kestrune_layer_view dir out_view)
  cmake_parse_arguments(LAYER "" "" "BELOW" ${ARGN})
  set(view ${CMAKE_BINARY_DIR}/layer-include/${dir})
  file(MAKE_DIRECTORY ${view})
  set(visible_dirs ${dir} ${LAYER_BELOW})
  file(GLOB present RELATIVE ${view} ${view}/*)
  foreach(entry ${present})
    if(NOT entry IN_LIST visible_dirs)
      file(REMOVE_RECURSE ${view}/${entry})
    endif()
  endforeach()
  foreach(visible ${visible_dirs})
    if(NOT EXISTS ${view}/${visible})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${visible} ${view}/${visible} SYMBOLIC)
    endif()
  endforeach()
  set(${out_view} ${view} PARENT_SCOPE)
endfunction()

# kestrune_add_layer(DIR [BELOW dir...] SOURCES file...)
#   makes the library kestrune_<DIR> from the sources in DIR.
function(kestrune_add_layer dir)
  cmake_parse_arguments(LAYER "" "" "BELOW;SOURCES" ${ARGN})
  kestrune_layer_view(${dir} view BELOW ${LAYER_BELOW})
  add_library(kestrune_${dir} STATIC ${LAYER_SOURCES})
  target_include_directories(kestrune_${dir} PUBLIC ${view} ${CMAKE_BINARY_DIR}/generated)
  foreach(below ${LAYER_BELOW})
    target_link_libraries(kestrune_${dir} PUBLIC kestrune_${below})
  endforeach()
endfunction()
