// mkscreenshot OUT.png: the editor's first picture of the sample landscape, as the headless
// host gets it, in the 4:3 look at 1280x960 (four whole steps across and down, then the rows
// scaled linearly, as the desktop shows it), written by the project's own PNG encoder, so
// that the same sources give the same bytes on every machine.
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
#include "platform/program.h"
#include "tools/png_file.h"
#include "tools/sample_terrain.h"

namespace {

constexpr int kShotWidth = 1280;
constexpr int kShotHeight = 960;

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: mkscreenshot OUT.png\n", stderr);
    return 2;
  }
  const std::string out = std::filesystem::absolute(argv[1]).string();
  marl::HeadlessHost host;
  {
    SampleFolder folder;
    if (!folder.ok()) {
      std::fputs("mkscreenshot: cannot make the sample game file\n", stderr);
      return 1;
    }
    // Nothing scripted: the editor shows its first picture and waits, and an ending signal
    // then ends it with that picture on the screen.
    constexpr int kEndSignal = 15;
    host.end_signal = kEndSignal;
    host.starts_programs = false;
    marl::RunProgram(host, marl::EditorMain);
    if (host.EndSignal() != kEndSignal || host.last_frame.width != marl::kScreenWidth ||
        host.last_frame.height != marl::kScreenHeight) {
      std::fputs("mkscreenshot: the editor did not show its picture\n", stderr);
      return 1;
    }
  }
  std::vector<std::uint32_t> argb(host.last_pixels.size());
  marl::ConvertFrame(host.last_frame, argb);
  const auto shot = marl::FourThreePicture(argb, marl::kScreenWidth, marl::kScreenHeight,
                                           kShotWidth, kShotHeight);
  const auto png = marl::EncodePng(kShotWidth, kShotHeight, marl::PngColour::kRgb,
                                   marl::ArgbSamples(shot, marl::PngColour::kRgb));
  if (!marl::WriteFileBytes(out, png)) {
    std::fprintf(stderr, "mkscreenshot: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
