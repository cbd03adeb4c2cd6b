# How the project's targets are made, one helper per kind.

# Adds every direct subfolder of the current folder that has a CMakeLists.txt, so a module's parts
# join the build by existing.
function(marvo_add_subfolders)
  file(GLOB entries LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir IN LISTS entries)
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# marvo_add_exported_library(<name> SOURCES <file>... [LINK <library>...] EXPORTS <symbol>...)
#
# A library another program loads and calls by its entry points (the spooler, the printer interface
# library, a resource lookup): built into build/lib, with hidden visibility, and linked so that
# nothing of the static libraries it is made of leaves it (--exclude-libs). Only the functions
# marked with default visibility are exported, and EXPORTS names them: the test
# "exports:<name>" fails when the library exports anything else or misses one of them.
function(marvo_add_exported_library name)
  cmake_parse_arguments(L "" "" "SOURCES;LINK;EXPORTS" ${ARGN})
  if(NOT L_SOURCES OR NOT L_EXPORTS)
    message(FATAL_ERROR "marvo_add_exported_library(${name}): SOURCES and EXPORTS are required")
  endif()
  add_library(${name} SHARED ${L_SOURCES})
  target_link_libraries(${name} PRIVATE ${L_LINK})
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
  target_link_options(${name} PRIVATE "LINKER:--exclude-libs,ALL")
  add_test(NAME exports:${name}
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-exports.sh $<TARGET_FILE:${name}> ${L_EXPORTS})
endfunction()
