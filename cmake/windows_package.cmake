# The Windows packages: the ZIP holds the programs at its top, with the README and the
# LICENSE; marlcmd.exe sits beside marledit.exe, which runs it for a save's copy.
foreach(program ${MARLEDIT_USER_PROGRAMS})
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION .)
  endif()
endforeach()
install(TARGETS marlcmd RUNTIME DESTINATION .)
install(FILES README.md LICENSE DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME marledit)
set(CPACK_PACKAGE_VENDOR "marledit developers")
set(CPACK_PACKAGE_FILE_NAME "marledit-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR}")
