# The unit tests of the Windows build, run through wine (the toolchain's emulator). GoogleTest
# is built for the target from its sources, as Debian's googletest package ships them.
set(MARLEDIT_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources built for the target")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(CMAKE_POLICY_DEFAULT_CMP0069 NEW)
add_subdirectory(${MARLEDIT_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
set_target_properties(gtest gtest_main PROPERTIES COMPILE_OPTIONS "")
# Symbol visibility means nothing in a static Windows build; GCC warns about it.
target_compile_definitions(gtest PUBLIC "GTEST_API_=")

add_library(marl_testing STATIC testing.cpp)
target_link_libraries(marl_testing PUBLIC marl_editor marl_headless marl_desktop gtest)

include(test_sources.cmake)
add_executable(marl_tests ${marl_test_sources} ${marl_windows_test_sources})
target_link_libraries(marl_tests PRIVATE marl_testing marl_win32 marl_web_keys marl_formats marl_image_decoder
                      gtest_main shell32)
target_compile_options(marl_tests PRIVATE -include ${CMAKE_CURRENT_SOURCE_DIR}/windows_posix_env.h)
# marlcmd.exe by a path wine resolves (Z: is the root of the Unix file system).
target_compile_definitions(marl_tests PRIVATE MARLCMD_PATH="Z:$<TARGET_FILE:marlcmd>"
                           PLAY_STAND_IN_PATH="Z:$<TARGET_FILE:play_stand_in>")
add_executable(play_stand_in play_stand_in.cpp)
add_executable(spawn_child spawn_child.cpp)
add_dependencies(marl_tests spawn_child marlcmd play_stand_in)
# The test programs sit beside marlcmd.exe, as marledit.exe does, so their commands find it.
set_target_properties(marl_tests spawn_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
# One wine server for the build's prefix through the whole run (cmake/wine_server.sh says
# why): every test that runs a program in that prefix needs it.
if(MARLEDIT_WINE)
  set(wine_server ${PROJECT_SOURCE_DIR}/cmake/wine_server.sh)
  set(build_prefix ${MARLEDIT_WINE} ${PROJECT_BINARY_DIR}/wineprefix)
  add_test(NAME wine_server_start COMMAND ${wine_server} start ${build_prefix})
  add_test(NAME wine_server_stop COMMAND ${wine_server} stop ${build_prefix})
  set_tests_properties(wine_server_start PROPERTIES FIXTURES_SETUP wine_server TIMEOUT 300)
  set_tests_properties(wine_server_stop PROPERTIES FIXTURES_CLEANUP wine_server TIMEOUT 60)
  # How the wrapper starts them: unfinished tests fail, no address randomization.
  add_test(NAME wine_run_starts
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wine_run_check.sh ${PROJECT_SOURCE_DIR}/cmake/wine_run.sh
            ${build_prefix} $<TARGET_FILE:marl_tests>)
  set_tests_properties(wine_run_starts PROPERTIES TIMEOUT 120 FIXTURES_REQUIRED wine_server)
endif()
include(GoogleTest)
# Named as on the other builds; a run that ends before its tests did fails (cmake/wine_run.sh).
gtest_discover_tests(marl_tests DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
                     PROPERTIES FIXTURES_REQUIRED wine_server ENVIRONMENT WINE_RUN_GTEST=1)

# The Win32 host's window in wine under Xvfb, driven with xdotool.
find_program(XVFB Xvfb)
find_program(XDOTOOL xdotool)
if(XVFB AND XDOTOOL AND MARLEDIT_WINE)
  add_test(NAME win32_host_window
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/win32_host_check.sh ${PROJECT_SOURCE_DIR}/cmake/wine_run.sh
            ${MARLEDIT_WINE} $<TARGET_FILE:host_check>)
  set_tests_properties(win32_host_window PROPERTIES TIMEOUT 120 LABELS end_to_end)
endif()

# The page the headless host shows after a script, for the end-to-end run to compare with.
add_executable(expected_page web/expected_page.cpp)
target_link_libraries(expected_page PRIVATE marl_editor marl_headless)
set_target_properties(expected_page PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

# marledit.exe end to end in wine under Xvfb.
find_program(IMPORT import)
if(XVFB AND XDOTOOL AND IMPORT AND MARLEDIT_WINE)
  add_test(NAME windows_end_to_end
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows_e2e.sh ${PROJECT_SOURCE_DIR}/cmake/wine_run.sh
            ${MARLEDIT_WINE} $<TARGET_FILE:marledit> $<TARGET_FILE:mkgame>
            $<TARGET_FILE:expected_page>)
  set_tests_properties(windows_end_to_end PROPERTIES TIMEOUT 300 LABELS end_to_end)
  # The missing-game report from the Start menu, a game folder past MAX_PATH and keys typed at
  # once after F2.
  add_test(NAME windows_report_save
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows_report_save.sh ${PROJECT_SOURCE_DIR}/cmake/wine_run.sh
            ${MARLEDIT_WINE} $<TARGET_FILE:marledit> $<TARGET_FILE:mkgame>)
  set_tests_properties(windows_report_save PROPERTIES TIMEOUT 300 LABELS end_to_end)
  add_test(NAME windows_shapes_end_to_end
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows_shapes.sh ${PROJECT_SOURCE_DIR}/cmake/wine_run.sh
            ${MARLEDIT_WINE} $<TARGET_FILE:marledit> $<TARGET_FILE:mkgame>)
  set_tests_properties(windows_shapes_end_to_end PROPERTIES TIMEOUT 300 LABELS end_to_end)
endif()
if(XVFB AND XDOTOOL AND MARLEDIT_WINE)
  add_test(NAME windows_modder_end_to_end
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows_modder_e2e.sh ${PROJECT_SOURCE_DIR}/cmake/wine_run.sh
            ${MARLEDIT_WINE} $<TARGET_FILE:marledit> $<TARGET_FILE:mkgame>
            $<TARGET_FILE:play_stand_in>)
  set_tests_properties(windows_modder_end_to_end PROPERTIES TIMEOUT 300 LABELS end_to_end)
endif()
if(MARLEDIT_WINE)
  add_test(NAME windows_command_line
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows_cli.sh ${PROJECT_SOURCE_DIR}/cmake/wine_run.sh
            ${MARLEDIT_WINE} $<TARGET_FILE:marledit> ${PROJECT_VERSION})
  set_tests_properties(windows_command_line PROPERTIES TIMEOUT 120)
endif()

# marlterrain.exe in wine: the same round trips, pictures, patches and bad inputs as on Linux.
if(MARLEDIT_WINE)
  find_program(PYTHON3_FOR_TESTS NAMES python3 REQUIRED)
  add_test(NAME windows_marlterrain
    COMMAND ${PYTHON3_FOR_TESTS} ${CMAKE_CURRENT_SOURCE_DIR}/terrain/marlterrain_test.py
            ${PROJECT_VERSION} $<TARGET_FILE:marlterrain> ${PROJECT_SOURCE_DIR}/cmake/wine_run.sh
            ${build_prefix})
  set_tests_properties(windows_marlterrain PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED wine_server)
  add_test(NAME windows_marlterrain_shape
    COMMAND ${PYTHON3_FOR_TESTS} ${CMAKE_CURRENT_SOURCE_DIR}/terrain/shape_test.py
            $<TARGET_FILE:marlterrain> ${PROJECT_SOURCE_DIR}/cmake/wine_run.sh ${build_prefix})
  set_tests_properties(windows_marlterrain_shape PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED wine_server)
  # The inputs and outputs not to trust, as Windows has them (NUL, CON).
  add_test(NAME windows_marlterrain_untrusted
    COMMAND ${PYTHON3_FOR_TESTS} ${CMAKE_CURRENT_SOURCE_DIR}/terrain/untrusted_test.py
            $<TARGET_FILE:marlterrain> ${PROJECT_SOURCE_DIR}/cmake/wine_run.sh ${build_prefix})
  set_tests_properties(windows_marlterrain_untrusted PROPERTIES TIMEOUT 600
                       FIXTURES_REQUIRED wine_server)
endif()

# The ZIP and the programs' DLLs.
find_program(MINGW_OBJDUMP x86_64-w64-mingw32-objdump)
find_program(UNZIP unzip)
if(MINGW_OBJDUMP AND UNZIP)
  add_test(NAME windows_package
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows_package.sh ${PROJECT_BINARY_DIR} ${MINGW_OBJDUMP})
  set_tests_properties(windows_package PROPERTIES TIMEOUT 120 RESOURCE_LOCK cpack)
endif()

# The installer in wine: install, run and save, uninstall.
find_program(MAKENSIS makensis)
if(MAKENSIS AND XVFB AND XDOTOOL AND MARLEDIT_WINE)
  add_test(NAME windows_installer
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows_installer.sh ${PROJECT_SOURCE_DIR}/cmake/wine_run.sh
            ${MARLEDIT_WINE} ${PROJECT_BINARY_DIR} $<TARGET_FILE:mkgame>)
  # cpack builds the preinstall target in the build folder: one cpack at a time there.
  set_tests_properties(windows_installer PROPERTIES TIMEOUT 300 RESOURCE_LOCK cpack LABELS end_to_end)
endif()
