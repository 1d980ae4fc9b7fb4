# Writes the service worker with the site's version: a hash of every other file of the site,
# so that any change to the site is a new worker.
#   cmake -DSOURCE=sw.js -DOUTPUT=site/sw.js -DFILES="a|b|..." -P site_version.cmake
string(REPLACE "|" ";" FILES "${FILES}")
set(all "")
foreach(file IN LISTS FILES)
  file(SHA256 ${file} hash)
  string(APPEND all "${hash}")
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING ${version} 0 16 version)
file(READ ${SOURCE} worker)
string(REPLACE "@SITE_VERSION@" ${version} worker "${worker}")
file(WRITE ${OUTPUT}.new "${worker}")
file(RENAME ${OUTPUT}.new ${OUTPUT})
