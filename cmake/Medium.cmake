# The installation medium: `cmake --build build --target medium` lays out build/medium as the
# installer expects to find it beside itself: the setup information file, the binaries folder with
# every deliverable, one folder per offered language (English, German and Arabic) and the installer and the
# launcher at its root. Included after every module, so it knows which deliverables this build has.
set(MARVO_MEDIUM_DIR ${CMAKE_BINARY_DIR}/medium)
set(medium_source ${PROJECT_SOURCE_DIR}/setup/medium)
set(medium_binaries ${MARVO_MEDIUM_DIR}/x64/Marvo)
set(MARVO_MEDIUM_COMPLETE ON)
find_program(MARVO_PATCHELF patchelf)
if(NOT MARVO_PATCHELF)
  message(WARNING "patchelf (Debian package patchelf) is missing: the installation medium cannot be built")
  set(MARVO_PATCHELF patchelf)
endif()
set(copy_deliverables "")
# The system's deliverables,
# the platform's own libraries, then the Linux front ends the installer puts in the product's program
# folder (the marvo command, the printer simulator, CUPS's filter and backend).
foreach(deliverable Marvodr Marvopi Marvoui Marvorc Marvolm Marvopro Marvosm MarvoRelay Marvouis
                    marvo_base marvo_platform marvo_ipc marvo_spooler marvo_dialog marvo_dialog_gtk marvo_gdi_engine
                    marvo marvo-printer-sim marvo-cups-filter marvo-cups-backend)
  if(TARGET ${deliverable})
    list(APPEND copy_deliverables COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${deliverable}> ${medium_binaries}/)
    list(APPEND medium_depends ${deliverable})
  else()
    set(MARVO_MEDIUM_COMPLETE OFF)
    message(STATUS "The installation medium lacks ${deliverable}: this tree does not build it yet")
  endif()
endforeach()
set(copy_programs "")
foreach(program setup autorun)
  if(TARGET ${program})
    list(APPEND copy_programs COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${program}> ${MARVO_MEDIUM_DIR}/)
    list(APPEND medium_depends ${program})
  endif()
endforeach()
set(copy_languages "")
foreach(language English German Arabic)
  set(folder ${MARVO_MEDIUM_DIR}/${language})
  # The guides are set with Cairo's plain text calls, which neither join nor reorder Arabic letters:
  # a language without guides of its own carries the English ones.
  set(guides ${medium_source}/guides/${language})
  if(NOT EXISTS ${guides})
    set(guides ${medium_source}/guides/English)
  endif()
  list(APPEND copy_languages
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/SMData ${folder}/Adobe ${folder}/Document
    COMMAND $<TARGET_FILE:write_medium_files> ${folder} ${guides}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_BINARY_DIR}/share/Marvoui-help ${folder}/UIData/Marvoui-help
    # The status monitor's text table and pictures, as it draws them at build time.
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${MARVO_SMDATA_DIR} ${folder}/SMData
    # The translated tables of a language replace the generated English ones.
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${medium_source}/${language} ${folder})
endforeach()

add_custom_target(medium ALL
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${MARVO_MEDIUM_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${medium_binaries}
  ${copy_deliverables}
  # The printer's firmware update is the maker's to ship; an empty file sends nothing ahead of jobs.
  COMMAND ${CMAKE_COMMAND} -E touch ${medium_binaries}/Marvofw.bin
  COMMAND ${CMAKE_COMMAND} -E copy ${medium_source}/Marvo.inf ${MARVO_MEDIUM_DIR}/
  ${copy_languages}
  ${copy_programs}
  # The copies find the platform's libraries from where they are, not in this build tree.
  COMMAND $<TARGET_FILE:set_medium_runpaths> ${MARVO_MEDIUM_DIR} ${MARVO_PATCHELF}
  DEPENDS ${medium_depends} write_medium_files set_medium_runpaths statusmon-pictures
  COMMENT "Laying out the installation medium in ${MARVO_MEDIUM_DIR}"
  VERBATIM)
