# The Windows build (MinGW-w64): the Win32 desktop host in place of SDL2, the Win32 file
# system in place of the POSIX one, and processes started in a job instead of a process group.
# The POSIX stream checks stay out.
get_target_property(marl_platform_sources marl_platform SOURCES)
list(REMOVE_ITEM marl_platform_sources
  platform/hosts/child_process.cpp
  platform/hosts/posix_file_system.cpp
  platform/hosts/posix_streams.cpp
)
list(APPEND marl_platform_sources platform/hosts/win32_file_system.cpp platform/hosts/win32_spawn.cpp)
set_target_properties(marl_platform PROPERTIES SOURCES "${marl_platform_sources}")

add_library(marl_win32_host STATIC
  platform/hosts/win32_host.cpp
  platform/hosts/win32_keys.cpp
  platform/hosts/win32_streams.cpp
)
target_include_directories(marl_win32_host PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(marl_win32_host PUBLIC marl_platform gdi32 user32 winmm)

# A window that shows the palette and echoes every key and pointer state it gets on standard
# output: the Win32 host on its own, without the game file.
add_executable(host_check WIN32 tools/host_check.cpp)
target_link_libraries(host_check PRIVATE marl_win32_host marl_mouse marl_platform)

# The editor and its command interpreter: GUI programs without a console of their own (the
# editor borrows its starter's), statically linked, side by side in one folder.
add_executable(marledit WIN32 editor/main.cpp)
target_link_libraries(marledit PRIVATE marl_editor marl_win32_host)
add_executable(marlcmd interp/marlcmd.cpp)
target_link_libraries(marlcmd PRIVATE marl_platform)

# marledit.exe's icon, with the hicolor theme's sizes, drawn by mkicon.exe (run in wine).
if(CMAKE_CROSSCOMPILING_EMULATOR)
  enable_language(RC)
  set(icon_file ${CMAKE_BINARY_DIR}/marledit.ico)
  add_custom_command(OUTPUT ${icon_file} COMMAND mkicon --ico ${icon_file} ${MARLEDIT_ICON_SIZES}
    DEPENDS mkicon COMMENT "Drawing the program's icon")
  file(WRITE ${CMAKE_BINARY_DIR}/marledit_icon.rc "1 ICON \"${icon_file}\"\n")
  set_source_files_properties(${CMAKE_BINARY_DIR}/marledit_icon.rc PROPERTIES
    OBJECT_DEPENDS ${icon_file})
  target_sources(marledit PRIVATE ${CMAKE_BINARY_DIR}/marledit_icon.rc)
else()
  message(STATUS "No wine to draw the icon with: marledit.exe is built without one")
endif()

# The ZIP: both programs at its top, with the README and the LICENSE.
install(TARGETS marledit marlcmd RUNTIME DESTINATION .)
install(FILES README.md LICENSE DESTINATION .)
set(CPACK_GENERATOR ZIP)
