# Per-package settings for cpack: the .deb installs under /usr, the .tar.gz holds the tree
# of one prefix (bin, libexec, share) to unpack anywhere.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
else()
  set(CPACK_PACKAGING_INSTALL_PREFIX /)
endif()

# dpkg-shlibdeps works out a cross build's dependencies with the target's tools and libraries.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_MARLEDIT_HOST_TRIPLET)
  set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
  set(ENV{DEB_HOST_GNU_TYPE} ${CPACK_MARLEDIT_HOST_TRIPLET})
  set(ENV{DEB_HOST_MULTIARCH} ${CPACK_MARLEDIT_HOST_TRIPLET})
endif()
