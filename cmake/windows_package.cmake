# The Windows packages, made by cpack in the build folder: a ZIP that holds the programs at its
# top with the README (its pages in docs/), the CHANGELOG and the LICENSE, and a 64-bit
# installer (NSIS, through the project's own template cmake/NSIS.template.in) that puts the
# same files under Program Files with a Start-menu entry and an uninstaller. marlcmd.exe sits
# beside marledit.exe, which runs it for a save's copy.
foreach(program ${MARLEDIT_USER_PROGRAMS})
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION .)
  endif()
endforeach()
install(TARGETS marlcmd RUNTIME DESTINATION .)
install(FILES README.md LICENSE CHANGELOG.md DESTINATION .)
install(DIRECTORY docs/ DESTINATION docs)  # the README's pages

set(CPACK_GENERATOR ZIP)
find_program(MAKENSIS makensis)
if(MAKENSIS)
  list(APPEND CPACK_GENERATOR NSIS)
endif()
set(CPACK_PACKAGE_NAME marledit)
set(CPACK_PACKAGE_VENDOR "marledit developers")
set(CPACK_PACKAGE_FILE_NAME "marledit-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY marledit)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY marledit)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_NSIS_PACKAGE_NAME "marledit ${PROJECT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME "marledit ${PROJECT_VERSION}")
set(CPACK_NSIS_URL_INFO_ABOUT "${PROJECT_HOMEPAGE_URL}")
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
if(TARGET marledit AND CMAKE_CROSSCOMPILING_EMULATOR)
  set(CPACK_NSIS_MUI_ICON ${PROJECT_BINARY_DIR}/marledit.ico)
  set(CPACK_NSIS_MUI_UNIICON ${PROJECT_BINARY_DIR}/marledit.ico)
else()
  set(CPACK_NSIS_MUI_ICON "$\{NSISDIR}\\Contrib\\Graphics\\Icons\\modern-install.ico")
  set(CPACK_NSIS_MUI_UNIICON "$\{NSISDIR}\\Contrib\\Graphics\\Icons\\modern-uninstall.ico")
endif()
# cpack finds the installer's template here before its own.
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake)
