# Per-package settings for cpack: the .deb installs under /usr, the .tar.gz holds the tree
# of one prefix (bin, libexec, share) to unpack anywhere.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
else()
  set(CPACK_PACKAGING_INSTALL_PREFIX /)
endif()

# Every time in the packages is the time of the sources' last commit (SOURCE_DATE_EPOCH, which
# cpack reads, unless it is set already), so two builds of one commit give the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C ${CPACK_MARLEDIT_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
  endif()
endif()

# dpkg-shlibdeps works out a cross build's dependencies with the target's tools and libraries.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_MARLEDIT_HOST_TRIPLET)
  set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
  set(ENV{DEB_HOST_GNU_TYPE} ${CPACK_MARLEDIT_HOST_TRIPLET})
  set(ENV{DEB_HOST_MULTIARCH} ${CPACK_MARLEDIT_HOST_TRIPLET})
endif()
