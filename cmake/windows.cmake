# The Windows build's programs (MinGW-w64), on the Win32 desktop host (platform/hosts/win32)
# in place of SDL2.

# A window that shows the palette and echoes every key and pointer state it gets on standard
# output: the Win32 host on its own, without the game file.
add_executable(host_check WIN32 tools/host_check.cpp)
target_link_libraries(host_check PRIVATE marl_win32 marl_mouse marl_platform)

# The editor and its command interpreter: GUI programs without a console of their own (the
# editor borrows its starter's), statically linked, side by side in one folder.
add_executable(marledit WIN32 editor/main.cpp)
target_link_libraries(marledit PRIVATE marl_editor marl_win32)
add_executable(marlcmd interp/marlcmd.cpp)
target_link_libraries(marlcmd PRIVATE marl_platform)

# marledit.exe's icon, with the hicolor theme's sizes, drawn by mkicon.exe (run in wine).
if(CMAKE_CROSSCOMPILING_EMULATOR)
  enable_language(RC)
  set(icon_file ${CMAKE_BINARY_DIR}/marledit.ico)
  add_custom_command(OUTPUT ${icon_file} COMMAND mkicon --ico ${icon_file} ${MARLEDIT_ICON_SIZES}
    DEPENDS mkicon COMMENT "Drawing the program's icon")
  # Written only when it changes, so that a new configure does not relink marledit.exe.
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/marledit_icon.rc CONTENT "1 ICON \"${icon_file}\"\n")
  set_source_files_properties(${CMAKE_BINARY_DIR}/marledit_icon.rc PROPERTIES
    OBJECT_DEPENDS ${icon_file})
  target_sources(marledit PRIVATE ${CMAKE_BINARY_DIR}/marledit_icon.rc)
else()
  message(STATUS "No wine to draw the icon with: marledit.exe is built without one")
endif()

# The yardstick of bench/win32_bench.sh: a bare Win32 window that presents at 60 Hz.
add_executable(win32_peer WIN32 bench/win32_peer.cpp)
target_link_libraries(win32_peer PRIVATE gdi32 user32)
set_target_properties(win32_peer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
