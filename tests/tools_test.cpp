// The editor's shaping tools through the main loop on the headless host: each against a
// model of its rule written here on its own, each undone by one Ctrl+Z, and none of them
// under the classic keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "editor/main_loop.h"
#include "editor/state.h"
#include "platform/display_pages.h"
#include "platform/keys.h"
#include "platform/text_screen.h"
#include "tests/testing.h"
#include "tools/sample_terrain.h"

namespace marl {
namespace {

using Terrain = std::vector<int>;

constexpr std::uint8_t kUndo = 26;

EditorOptions ClassicKeys(bool classic) {
  EditorOptions options;
  options.classic = classic;
  return options;
}

Terrain Sample() {
  const auto sample = SampleTerrain();
  return Terrain(sample.begin(), sample.end());
}

Terrain Edited() {
  return Terrain(Heights.begin(), Heights.end());
}

// The model: the rules as the user reads them, in floating point where they say "mean" or
// "rounded".
int ModelLine(int x1, int h1, int x2, int h2, int x) {
  if (x1 == x2) return h1;
  const double exact = h1 + static_cast<double>(h2 - h1) * (x - x1) / (x2 - x1);
  return static_cast<int>(std::ceil(exact - 0.5));  // half down
}

void ModelLineOver(Terrain& t, int x1, int h1, int x2, int h2) {
  for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
    t[static_cast<std::size_t>(x)] = ModelLine(x1, h1, x2, h2, x);
}

Terrain ModelSmooth(Terrain t, int a, int b) {
  const Terrain before = t;
  for (int i = a + 1; i < b; ++i) {
    double sum = 0;
    int count = 0;
    for (int j = i - 2; j <= i + 2; ++j) {
      if (j < 0 || j > 2999) continue;
      sum += before[static_cast<std::size_t>(j)];
      ++count;
    }
    t[static_cast<std::size_t>(i)] = static_cast<int>(std::floor(sum / count + 0.5));
  }
  return t;
}

Terrain ModelRaise(Terrain t, int a, int b, int by) {
  for (int i = a; i <= b; ++i) {
    int& h = t[static_cast<std::size_t>(i)];
    if (by > 0 && h < 199) h = std::min(h + by, 199);
    if (by < 0 && h > 20) h = std::max(h + by, 20);
  }
  return t;
}

// The view shows columns 100 to 419 at the start: pixel column x is terrain column 100 + x,
// and row y stands for height 199 - y.
struct ToolCase {
  const char* name;
  std::function<void(HeadlessHost&)> script;  // from the start, ending with the pointer still
  std::function<Terrain()> model;
  // What the script does under the classic keys: by default nothing.
  std::function<Terrain()> classic_model = Sample;
};

void PrintTo(const ToolCase& c, std::ostream* os) {
  *os << c.name;
}

// The range from column 130 to 170 (set in either order, the view unmoved).
void SetRange(HeadlessHost& host) {
  host.Pointer(0, 70, 100).Key(']').Pointer(0, 30, 10).Key('[');
}

const ToolCase kToolCases[] = {
    {"RightButtonLineFollowsThePointer",
     [](HeadlessHost& h) {
       // Out to column 180 and back to 150: the columns it left are as they were; a sample
       // below the rows a click edits leaves the line where it was.
       h.Pointer(2, 10, 49).Pointer(2, 80, 139).Pointer(2, 50, 139).Pointer(2, 60, 185);
       h.Pointer(0, 60, 185);
     },
     [] {
       Terrain t = Sample();
       ModelLineOver(t, 110, 150, 150, 60);
       return t;
     }},
    {"RightButtonLineLeftward",
     [](HeadlessHost& h) { h.Pointer(2, 200, 100).Pointer(2, 3, 20).Pointer(0, 3, 20); },
     [] {
       Terrain t = Sample();
       ModelLineOver(t, 300, 99, 103, 179);
       return t;
     }},
    {"LeftPressDropsTheLine",
     [](HeadlessHost& h) {
       h.Pointer(2, 10, 49).Pointer(2, 80, 139).Pointer(3, 80, 139).Pointer(0, 80, 139);
     },
     [] { return Sample(); }},
    {"ShiftLeftStrokeIsFlatAtItsFirstSample",
     [](HeadlessHost& h) {
       h.Shift(true).Pointer(1, 10, 49).Pointer(1, 40, 100).Pointer(1, 25, 10);
       h.Pointer(1, 30, 185).Pointer(1, 5, 170).Pointer(0, 5, 170).Shift(false);
     },
     [] {
       Terrain t = Sample();
       // Joined between samples: 110..140, then 105 alone (the sample off the rows broke it).
       for (int c = 110; c <= 140; ++c) t[static_cast<std::size_t>(c)] = 150;
       t[105] = 150;
       return t;
     },
     [] {
       Terrain t = Sample();  // Shift is no key of the classic editor: a stroke of points
       t[110] = 150, t[140] = 99, t[125] = 189, t[105] = 29;
       return t;
     }},
    {"FillSetsTheRange",
     [](HeadlessHost& h) {
       SetRange(h);
       h.Key('F').Text(" 150").Key(13);
     },
     [] {
       Terrain t = Sample();
       for (int c = 130; c <= 170; ++c) t[static_cast<std::size_t>(c)] = 150;
       return t;
     }},
    {"RampJoinsTheEnds",
     [](HeadlessHost& h) {
       SetRange(h);
       h.Key('l');
     },
     [] {
       Terrain t = Sample();
       ModelLineOver(t, 130, t[130], 170, t[170]);
       return t;
     }},
    {"SmoothAveragesTheInside", [](HeadlessHost& h) { SetRange(h), h.Key('S'); },
     [] { return ModelSmooth(Sample(), 130, 170); }},
    {"MirrorTurnsTheRange", [](HeadlessHost& h) { SetRange(h), h.Key('m'); },
     [] {
       Terrain t = Sample();
       std::reverse(t.begin() + 130, t.begin() + 171);
       return t;
     }},
    {"PlusRaises", [](HeadlessHost& h) { SetRange(h), h.Key('+'); },
     [] { return ModelRaise(Sample(), 130, 170, 1); }},
    {"EqualsRaises", [](HeadlessHost& h) { SetRange(h), h.Key('='); },
     [] { return ModelRaise(Sample(), 130, 170, 1); }},
    {"MinusLowers", [](HeadlessHost& h) { SetRange(h), h.Key('-'); },
     [] { return ModelRaise(Sample(), 130, 170, -1); }},
    {"RaiseStopsAtTheTop",
     [](HeadlessHost& h) {
       SetRange(h);
       h.Key('f').Text("199").Key(13).Key('+');
     },
     [] {
       Terrain t = Sample();
       for (int c = 130; c <= 170; ++c) t[static_cast<std::size_t>(c)] = 199;
       return t;
     }},
    {"CopyThenPasteAtThePointer",
     [](HeadlessHost& h) {
       SetRange(h);
       h.Key('c').Pointer(0, 300, 90).Key('V');
     },
     [] {
       Terrain t = Sample();
       for (int i = 0; i <= 40; ++i)
         t[static_cast<std::size_t>(400 + i)] = t[static_cast<std::size_t>(130 + i)];
       return t;
     }},
    {"CtrlVPastesTheClipboardsText",
     [](HeadlessHost& h) {
       h.clipboard = "150\n60, 70;80  90\r\n";
       h.Pointer(0, 5, 90).Key(22);
     },
     [] {
       Terrain t = Sample();
       const int pasted[] = {150, 60, 70, 80, 90};
       for (int i = 0; i < 5; ++i) t[static_cast<std::size_t>(105 + i)] = pasted[i];
       return t;
     }},
};

class Tool : public ::testing::TestWithParam<ToolCase> {
 protected:
  void SetUp() override { testing::WriteBytes("vandrel2.exe", SampleGameFile()); }

  // Runs the case's script, then `after`, and ends; the terrain is in Heights.
  void RunCase(bool classic, const std::function<void(HeadlessHost&)>& after = {}) {
    host_ = HeadlessHost{};
    GetParam().script(host_);
    if (after) after(host_);
    pictures_.clear();
    host_.Key('q');  // a key no tool takes: the picture then
    host_.before_key = [this] {
      const auto page = PagePixels(DisplayPage());
      pictures_.emplace_back(page.begin(), page.end());
    };
    host_.Key(27).Key(' ');
    EXPECT_EQ(testing::Run(host_, EditorMain, ClassicKeys(classic)), 0);
    EXPECT_FALSE(host_.ended_by_exhausted_script) << "a key was lost";
  }

  testing::TempDir dir_;
  HeadlessHost host_;
  std::vector<std::vector<std::uint8_t>> pictures_;
};

TEST_P(Tool, GivesTheModelsHeights) {
  RunCase(false);
  EXPECT_EQ(Edited(), GetParam().model());
}

TEST_P(Tool, IsUndoneByOneCtrlZ) {
  RunCase(false, [](HeadlessHost& h) { h.Key(kUndo); });
  EXPECT_EQ(Edited(), Sample());
}

TEST_P(Tool, DoesNothingUnderTheClassicKeys) {
  RunCase(true);
  EXPECT_EQ(Edited(), GetParam().classic_model());
  if (GetParam().classic_model() != Sample()) return;
  const auto classic_picture = pictures_.front();
  host_ = HeadlessHost{};
  host_.before_key = [this] {
    const auto page = PagePixels(DisplayPage());
    pictures_.assign(1, {page.begin(), page.end()});
  };
  host_.Key('q').Key(27).Key(' ');
  testing::Run(host_, EditorMain);
  EXPECT_TRUE(classic_picture == pictures_.front()) << "the picture changed";
}

INSTANTIATE_TEST_SUITE_P(Cases, Tool, ::testing::ValuesIn(kToolCases),
                         [](const auto& test) { return std::string(test.param.name); });

using Picture = std::vector<std::uint8_t>;

constexpr int kWidth = 320;
constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kDarkGrey = 8;
constexpr std::uint8_t kLightCyan = 11;
constexpr std::uint8_t kWhite = 15;

// The editor run on a script, with what the user saw at each key: the picture on view and
// the prompt row.
class Seen : public ::testing::Test {
 protected:
  void SetUp() override { testing::WriteBytes("vandrel2.exe", SampleGameFile()); }

  void Run(const std::function<void(HeadlessHost&)>& script, bool classic = false) {
    HeadlessHost host;
    pictures_.clear();
    prompts_.clear();
    host.before_key = [this] {
      const auto page = PagePixels(DisplayPage());
      pictures_.emplace_back(page.begin(), page.end());
      prompts_.push_back(testing::RowText(DisplayPage(), 25));
    };
    script(host);
    host.Key(27).Key(' ');
    EXPECT_EQ(testing::Run(host, EditorMain, ClassicKeys(classic)), 0);
    EXPECT_FALSE(host.ended_by_exhausted_script) << "a key was lost";
  }
  // The picture of the untouched terrain, and its prompt row (the overview's pixels).
  Picture Plain() {
    Run([](HeadlessHost& h) { h.Key('q'); });
    plain_prompt_ = prompts_.front();
    return pictures_.front();
  }
  // A copy of the game with `terrain` in its block.
  static void WriteCopy(const std::string& name, const Terrain& terrain) {
    auto bytes = SampleGameFile();
    for (std::size_t c = 0; c < terrain.size(); ++c)
      bytes[static_cast<std::size_t>(kTerrainBlockOffset) + c] =
          static_cast<std::uint8_t>(terrain[c]);
    testing::WriteBytes(name, bytes);
  }

  testing::TempDir dir_;
  std::vector<Picture> pictures_;
  std::vector<std::string> prompts_;
  std::string plain_prompt_;
};

std::uint8_t& At(Picture& p, int x, int y) {
  return p[static_cast<std::size_t>(y * kWidth + x)];
}

TEST_F(Seen, TheRangesEndsAreLightCyanLinesUnderTheGround) {
  Picture expected = Plain();
  // Ends at columns 130 and 419 (the view's last); then the view moves on to 460, where
  // neither end lies and the picture is the plain one again.
  Run([](HeadlessHost& h) {
    h.Pointer(0, 319, 50).Key('.').Pointer(0, 30, 170).Key(',').Key('q');
    h.Click(200, 190).Key('q');
  });
  for (const int x : {30, 319})
    for (int y = 0; y <= 179; ++y)
      if (At(expected, x, y) == kBlack) At(expected, x, y) = kLightCyan;
  ASSERT_EQ(pictures_.size(), 6u);
  EXPECT_TRUE(pictures_[2] == expected) << "the range's lines";
  Picture moved_plain;
  Run([](HeadlessHost& h) { h.Click(200, 190).Key('q'); });
  moved_plain = pictures_.back();
  Run([](HeadlessHost& h) {
    h.Pointer(0, 319, 50).Key('.').Pointer(0, 30, 170).Key(',');
    h.Click(200, 190).Key('q');
  });
  EXPECT_TRUE(pictures_.back() == moved_plain) << "ends outside the view show nothing";
}

TEST_F(Seen, TheReferenceIsADarkGreyLineUnderTheGroundInsideTheViewsBox) {
  // A reference with heights all over 0 to 255, steep and flat, beyond the box both ways.
  Terrain reference(3000);
  for (std::size_t c = 0; c < reference.size(); ++c)
    reference[c] = static_cast<int>((c * c / 7 + c * 13) % 256);
  const Picture plain = Plain();
  // The reference's line is the ground's: the editor's own picture of it as the terrain.
  {
    testing::TempDir other;
    WriteCopy("vandrel2.exe", reference);
    Run([](HeadlessHost& h) { h.Key('q'); });
  }
  const Picture as_ground = pictures_.front();
  WriteCopy("ref.exe", reference);
  Run([](HeadlessHost& h) {
    h.Scan(kScanF4).Text("ref").Key(13).Key('q');  // drawn
    h.Scan(kScanF4).Key(13).Key('q');              // an empty name removes it
  });
  Picture expected = plain;
  for (int y = 0; y <= 180; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (At(expected, x, y) != kWhite && At(const_cast<Picture&>(as_ground), x, y) == kWhite)
        At(expected, x, y) = kDarkGrey;
  ASSERT_EQ(pictures_.size(), 11u);
  EXPECT_TRUE(pictures_[5] == expected) << "the reference's line";
  EXPECT_TRUE(pictures_[8] == plain) << "the reference removed";
  EXPECT_EQ(Edited(), Sample()) << "the reference is never the terrain";
}

TEST_F(Seen, AMissingReferenceSaysSoAndCreatesNothing) {
  const Picture plain = Plain();
  Run([](HeadlessHost& h) { h.Scan(kScanF4).Text("nothere").Key(13).Key('x').Key('q'); });
  ASSERT_EQ(prompts_.size(), 13u);
  EXPECT_TRUE(prompts_[1].starts_with("? ")) << prompts_[1];
  EXPECT_EQ(prompts_[9], "File not found");
  EXPECT_EQ(prompts_[10], plain_prompt_);
  EXPECT_FALSE(std::filesystem::exists("nothere.exe"));
  EXPECT_TRUE(pictures_[10] == plain);
}

TEST_F(Seen, FillTakesOnlyAHeightFrom20To199) {
  Plain();
  for (const char* typed : {"19", "200", "abc", "150x", "-5", "1 2"}) {
    Run([&](HeadlessHost& h) {
      h.Pointer(0, 10, 10).Key('[').Key(']').Key('f').Text(typed).Key(13).Key('x').Key('q');
    });
    const std::size_t message = 4 + std::string(typed).size();
    ASSERT_EQ(prompts_.size(), message + 4) << typed;
    EXPECT_TRUE(prompts_[3].starts_with("Height: #")) << prompts_[3];
    EXPECT_EQ(prompts_[message], "Height 20 to 199") << typed;
    EXPECT_EQ(prompts_[message + 1], plain_prompt_) << typed;
    EXPECT_EQ(Edited(), Sample()) << typed;
  }
  Run([](HeadlessHost& h) { h.Pointer(0, 10, 10).Key('[').Key('F').Key(13).Key('q'); });
  ASSERT_EQ(prompts_.size(), 6u);
  EXPECT_EQ(prompts_[3], plain_prompt_) << "an empty line gives up";
  EXPECT_EQ(Edited(), Sample());
}

TEST_F(Seen, ClipboardTextThatIsNoListOfHeightsSaysSoAndChangesNothing) {
  Plain();
  for (const char* text : {"150 abc", "150 19", "", "1e2", "150,,x"}) {
    Run([&](HeadlessHost& h) {
      h.clipboard = text;
      h.Pointer(0, 5, 90).Key(22).Key('x').Key('q');
    });
    ASSERT_EQ(prompts_.size(), 5u) << text;
    EXPECT_EQ(prompts_[1], "Clipboard: heights 20 to 199 only") << text;
    EXPECT_EQ(prompts_[2], plain_prompt_) << text;
    EXPECT_EQ(Edited(), Sample()) << text;
  }
  Run([](HeadlessHost& h) { h.Pointer(0, 5, 90).Key(22).Key('x').Key('q'); });
  EXPECT_EQ(prompts_.at(1), "The clipboard holds no text");
  EXPECT_EQ(Edited(), Sample());
}

TEST_F(Seen, TheRangeStaysAcrossUndoTheSaveAndTheLoad) {
  unsetenv("COMSPEC");  // the copy by marlcmd
  const Picture plain = Plain();
  Run([](HeadlessHost& h) {
    h.Pointer(0, 10, 90).Key('[').Pointer(0, 40, 90).Key(']').Key('+').Key(26);
    h.Scan(kScanF2).Text("kept").Key(13).Scan(kScanF3).Text("kept").Key(13).Key('q');
    h.Key(8).Key('q');
  });
  Picture expected = plain;
  for (const int x : {10, 40})
    for (int y = 0; y <= 179; ++y)
      if (At(expected, x, y) == kBlack) At(expected, x, y) = kLightCyan;
  ASSERT_EQ(pictures_.size(), 21u);
  EXPECT_TRUE(pictures_[16] == expected) << "the range after undo, F2 and F3";
  EXPECT_TRUE(pictures_[18] == plain) << "Backspace cleared it";
  EXPECT_EQ(Edited(), Sample());
}

TEST_F(Seen, TheClassicKeysSetNoRangeNoReferenceAndPlayNothing) {
  WriteCopy("ref.exe", Terrain(3000, 100));
  const Picture plain = Plain();
  Run(
      [](HeadlessHost& h) {
        h.Pointer(0, 10, 10).Key('[').Pointer(0, 50, 10).Key(']').Scan(kScanF4).Scan(kScanF5);
        h.Key('r');
        h.Key(13).Key('q');
      },
      true);
  for (const Picture& seen : pictures_) EXPECT_TRUE(seen == plain);
  for (const std::string& prompt : prompts_) EXPECT_EQ(prompt, plain_prompt_);
}

}  // namespace
}  // namespace marl
