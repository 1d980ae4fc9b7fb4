# Writes the service worker with the site's version: a hash of every other file of the site,
# so that any change to the site is a new worker; and each file's own hash for @NAME@.
#   cmake -DSOURCE=sw.js -DOUTPUT=site/sw.js -DFILES="a|b|..." -P site_version.cmake
string(REPLACE "|" ";" FILES "${FILES}")
set(all "")
file(READ ${SOURCE} worker)
foreach(file IN LISTS FILES)
  file(SHA256 ${file} hash)
  string(APPEND all "${hash}")
  get_filename_component(name ${file} NAME)
  string(SUBSTRING ${hash} 0 8 hash)
  string(REPLACE "@${name}@" ${hash} worker "${worker}")
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING ${version} 0 16 version)
string(REPLACE "@SITE_VERSION@" ${version} worker "${worker}")
file(WRITE ${OUTPUT}.new "${worker}")
file(RENAME ${OUTPUT}.new ${OUTPUT})
