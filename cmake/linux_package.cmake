# The install and the packages on Linux: cpack in the build folder makes a .deb (the Debian
# layout, see deb_layout.cmake) and a .tar.gz of one prefix to unpack anywhere.
foreach(program ${MARLEDIT_USER_PROGRAMS})
  if(NOT TARGET ${program})
    continue()
  endif()
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  file(GLOB pages ${PROJECT_SOURCE_DIR}/data/${program}.[1-9])
  foreach(page ${pages})
    get_filename_component(name ${page} NAME)
    string(REGEX MATCH "[1-9]$" section ${name})
    set(gzipped ${PROJECT_BINARY_DIR}/man/${name}.gz)
    add_custom_command(OUTPUT ${gzipped}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND gzip -9nc ${page} > ${gzipped}
      DEPENDS ${page} COMMENT "Compressing the manual page ${name}")
    list(APPEND marledit_gzipped ${gzipped})
    install(FILES ${gzipped} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endforeach()
endforeach()

# What a Debian package carries beside the program: the machine-readable copyright and the
# changelog, compressed as Debian does (no name or time in the gzip header).
set(deb ${PROJECT_BINARY_DIR}/deb)
configure_file(${PROJECT_SOURCE_DIR}/data/copyright.in ${deb}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/data/changelog.Debian.in ${deb}/changelog @ONLY)
add_custom_command(OUTPUT ${deb}/changelog.gz COMMAND gzip -9nc ${deb}/changelog > ${deb}/changelog.gz
  DEPENDS ${deb}/changelog)
add_custom_target(package_files ALL DEPENDS ${marledit_gzipped} ${deb}/changelog.gz)

set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_PACKAGE_NAME marledit)
set(CPACK_PACKAGE_VENDOR "marledit developers")
set(CPACK_PACKAGE_CONTACT "${MARLEDIT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "terrain editor for the DOS game Vandrel 2")
set(CPACK_PACKAGE_DESCRIPTION
    "marledit redraws the landscape that the side-scrolling DOS game Vandrel 2
keeps inside its own executable. It shows a 320-column window onto the
ground with an overview of the whole landscape below it; the ground follows
the mouse, and the result is saved into a copy of the game under a typed
name, or read back from one.

It looks and behaves as it did on an EGA or VGA screen: 320 by 200 pixels
in the 16 EGA colours, in the 4:3 shape of the screens of the time or with
square pixels, in a window or fullscreen. marledit-sample makes a sample
game file with a landscape of its own, to try the editor without the game.
marlterrain exports a terrain as a picture, a table or raw bytes, imports
one from them, and makes IPS and BPS patches in place of whole copies.")
set(CPACK_PACKAGE_FILE_NAME "marledit-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A cross build's package is for its target; dpkg-shlibdeps then reads the target's binaries
# and libraries (see package_options.cmake).
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  set(CPACK_MARLEDIT_HOST_TRIPLET aarch64-linux-gnu)
endif()
set(CPACK_MARLEDIT_DEB_DOCS ${deb}/copyright ${deb}/changelog.gz)
set(CPACK_MARLEDIT_STRIP ${CMAKE_STRIP})
set(CPACK_MARLEDIT_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_layout.cmake)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_options.cmake)
