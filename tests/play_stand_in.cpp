// What the tests give the play command in place of an emulator: records what it was handed,
// then ends with the status asked for, or with "wait" runs until it is stopped.
//   play_stand_in RECORD COPY GAME_FOLDER COPY_FOLDER [STATUS | wait]
// RECORD/copy.exe gets the bytes of COPY, RECORD/play.txt one line each for COPY, GAME_FOLDER,
// COPY_FOLDER and the folder it was started in.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::cerr << "usage: play_stand_in RECORD COPY GAME_FOLDER COPY_FOLDER [STATUS]\n";
    return 100;
  }
  const std::filesystem::path record = argv[1];
  std::error_code error;
  std::filesystem::copy_file(argv[2], record / "copy.exe",
                             std::filesystem::copy_options::overwrite_existing, error);
  if (error) return 101;
  // Written whole under another name first, so that whoever waits for it reads it whole.
  std::ofstream lines(record / "play.txt.new", std::ios::binary);
  lines << argv[2] << '\n'
        << argv[3] << '\n'
        << argv[4] << '\n'
        << std::filesystem::current_path().string() << '\n';
  lines.close();
  std::filesystem::rename(record / "play.txt.new", record / "play.txt", error);
  if (error) return 102;
  if (argc == 6 && std::string(argv[5]) == "wait")
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return argc == 6 ? std::atoi(argv[5]) : 0;
}
