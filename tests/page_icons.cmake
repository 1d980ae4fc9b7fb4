# The page's icons, web/icon-SIZE.png, are what tools/mkicon draws at each size, byte for byte.
#   cmake -DMKICON=mkicon -DWEB=web -DWORK=folder -P page_icons.cmake
file(MAKE_DIRECTORY ${WORK})
foreach(size 32 192 512)
  set(drawn ${WORK}/icon-${size}.png)
  execute_process(COMMAND ${MKICON} ${size} ${drawn} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "mkicon ${size} failed (${status})")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${drawn} ${WEB}/icon-${size}.png
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "web/icon-${size}.png is not mkicon's drawing: run mkicon ${size} web/icon-${size}.png")
  endif()
endforeach()
