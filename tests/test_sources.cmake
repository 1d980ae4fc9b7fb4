# The unit tests' sources, one list for every build. Those that need what one kind of system
# alone has are named as such: on POSIX, file modes, resource limits and device files; on
# Windows, its file system, keys and processes.
set(marl_test_sources
  argb_frame_test.cpp
  console_test.cpp
  desktop_options_test.cpp
  display_pages_test.cpp
  display_test.cpp
  drop_test.cpp
  copy_names_test.cpp
  formats_test.cpp
  terrain_forms_test.cpp
  terrain_shapes_test.cpp
  four_three_test.cpp
  help_test.cpp
  history_test.cpp
  interp_test.cpp
  joined_strokes_test.cpp
  key_list_html_test.cpp
  key_list_test.cpp
  line_drawing_test.cpp
  main_loop_test.cpp
  merged_moves_test.cpp
  mouse_test.cpp
  picture_fit_test.cpp
  picture_rule_test.cpp
  play_test.cpp
  present_test.cpp
  program_test.cpp
  status_test.cpp
  text_screen_test.cpp
  tools_test.cpp
  view_lines_test.cpp
  view_test.cpp
  web_keys_test.cpp
  ../tools/sample_terrain.cpp
)
set(marl_posix_test_sources
  commands_test.cpp
  files_test.cpp
  terrain_test.cpp
)
# Real interpreters under faults (processes, signals, a mounted file system): not under an
# emulator nor on the page, which start no programs.
set(marl_posix_process_test_sources
  save_faults_test.cpp
)
set(marl_windows_test_sources
  win32_file_system_test.cpp
  win32_keys_test.cpp
  win32_spawn_test.cpp
)
