# Writes the page with its list of the mouse and the keys where index.html says @KEY_LIST@.
#   cmake -DPAGE=index.html -DLIST=key_list.html -DOUTPUT=site/index.html -P page_keys.cmake
file(READ ${PAGE} page)
file(READ ${LIST} list)
string(FIND "${page}" "@KEY_LIST@" at)
if(at LESS 0)
  message(FATAL_ERROR "${PAGE} has no @KEY_LIST@")
endif()
string(REPLACE "@KEY_LIST@" "${list}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
