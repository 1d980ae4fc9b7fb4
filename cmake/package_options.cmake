# Per-package settings for cpack: the .deb installs under /usr, the .tar.gz holds the tree
# of one prefix (bin, libexec, share) to unpack anywhere.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
else()
  set(CPACK_PACKAGING_INSTALL_PREFIX /)
endif()
