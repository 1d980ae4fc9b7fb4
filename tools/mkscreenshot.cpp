// mkscreenshot OUT.png: the editor's first picture of the sample landscape, as the headless
// host gets it, in the 4:3 look at 1280x960 (four whole steps across and down, then the rows
// scaled linearly, as the desktop shows it), written by the project's own PNG encoder, so
// that the same sources give the same bytes on every machine.
// mkscreenshot --narrow OUT.png: the same picture over the help screen of F1, each in the
// 4:3 look at 640x480, one 640x960 picture as a phone shows the page.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "editor/main_loop.h"
#include "formats/game_file.h"
#include "platform/hosts/desktop/argb_frame.h"
#include "platform/hosts/desktop/four_three.h"
#include "platform/hosts/headless/headless_host.h"
#include "platform/keys.h"
#include "platform/program.h"
#include "tools/png_file.h"
#include "tools/sample_terrain.h"

namespace {

constexpr int kShotWidth = 1280;
constexpr int kShotHeight = 960;
constexpr int kNarrowWidth = 640;
constexpr int kNarrowPartHeight = 480;  // each of the two pictures

// A folder of its own with the sample game file, the current folder while it lives.
class SampleFolder {
 public:
  SampleFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "mkscreenshot-XXXXXX").string();
    if (!mkdtemp(name.data())) return;
    path_ = name;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
    const auto file = marl::SampleGameFile();
    ok_ = marl::WriteFileBytes(std::string(marl::kGameFile), file);
  }
  SampleFolder(const SampleFolder&) = delete;
  SampleFolder& operator=(const SampleFolder&) = delete;
  ~SampleFolder() {
    std::error_code error;
    if (!previous_.empty()) std::filesystem::current_path(previous_, error);
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  bool ok() const { return ok_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
  bool ok_ = false;
};

// The picture the editor shows on the sample landscape after the keys given (none: its first
// picture), as 0xAARRGGBB pixels; empty when it did not show one.
std::vector<std::uint32_t> EditorPicture(const std::vector<std::uint8_t>& scans) {
  marl::HeadlessHost host;
  SampleFolder folder;
  if (!folder.ok()) return {};
  for (const std::uint8_t scan : scans) host.Scan(scan);
  // The editor takes the keys and waits, and an ending signal then ends it with that picture
  // on the screen.
  constexpr int kEndSignal = 15;
  host.end_signal = kEndSignal;
  host.starts_programs = false;
  marl::RunProgram(host, marl::EditorMain);
  if (host.EndSignal() != kEndSignal || host.last_frame.width != marl::kScreenWidth ||
      host.last_frame.height != marl::kScreenHeight)
    return {};
  std::vector<std::uint32_t> argb(host.last_pixels.size());
  marl::ConvertFrame(host.last_frame, argb);
  return argb;
}

std::vector<std::uint32_t> Look(const std::vector<std::uint32_t>& argb, int width, int height) {
  return marl::FourThreePicture(argb, marl::kScreenWidth, marl::kScreenHeight, width, height);
}

}  // namespace

int main(int argc, char** argv) {
  const bool narrow = argc == 3 && std::string(argv[1]) == "--narrow";
  if (argc != 2 && !narrow) {
    std::fputs("usage: mkscreenshot [--narrow] OUT.png\n", stderr);
    return 2;
  }
  const std::string out = std::filesystem::absolute(argv[argc - 1]).string();
  const auto first = EditorPicture({});
  const auto help = narrow ? EditorPicture({marl::kScanF1}) : first;
  if (first.empty() || help.empty()) {
    std::fputs("mkscreenshot: the editor did not show its picture\n", stderr);
    return 1;
  }
  int width = kShotWidth;
  int height = kShotHeight;
  std::vector<std::uint32_t> shot;
  if (narrow) {
    width = kNarrowWidth;
    height = 2 * kNarrowPartHeight;
    shot = Look(first, width, kNarrowPartHeight);
    const auto below = Look(help, width, kNarrowPartHeight);
    shot.insert(shot.end(), below.begin(), below.end());
  } else {
    shot = Look(first, width, height);
  }
  const auto png = marl::EncodePng(width, height, marl::PngColour::kRgb,
                                   marl::ArgbSamples(shot, marl::PngColour::kRgb));
  if (!marl::WriteFileBytes(out, png)) {
    std::fprintf(stderr, "mkscreenshot: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
