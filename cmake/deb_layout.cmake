# Run by cpack on the staged files before it packs them. In the .deb the programs live in
# /usr/games, as Debian's games do, and the documentation folder holds the machine-readable
# copyright file (with the licence, so no LICENSE beside it) and the changelog. The programs
# lose the sections Debian's packaging strips beside the symbols: the compilers' notes.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(usr ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr)
file(GLOB programs ${usr}/bin/*)
file(MAKE_DIRECTORY ${usr}/games)
foreach(program ${programs})
  get_filename_component(name ${program} NAME)
  file(RENAME ${program} ${usr}/games/${name})
endforeach()
file(REMOVE_RECURSE ${usr}/bin)
file(GLOB programs ${usr}/games/* ${usr}/libexec/marledit/*)
foreach(program ${programs})
  execute_process(COMMAND ${CPACK_MARLEDIT_STRIP} --remove-section=.comment --remove-section=.note
                          ${program} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot strip ${program}")
  endif()
endforeach()
file(REMOVE ${usr}/share/doc/marledit/LICENSE)
file(COPY ${CPACK_MARLEDIT_DEB_DOCS} DESTINATION ${usr}/share/doc/marledit
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
