/*
 * Runs the whole editor against a scripted host and checks what its help shows and that closing
 * the help leaves no trace. A test queues keys and pointer inputs first and runs the editor
 * afterwards; just before a key is taken, a hook stores the page on view, its text rows and the
 * status. The checks then look these snapshots up by key number, so a snapshot shows the effect of
 * the inputs before that key, not of the key itself. The count of queued keys ties script and
 * snapshots together.
 */
#include "editor/help.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "editor/main_loop.h"
#include "editor/state.h"
#include "platform/display_pages.h"
#include "platform/keys.h"
#include "platform/status.h"
#include "tests/testing.h"
#include "tools/sample_terrain.h"

namespace marl {
namespace {

// What the user saw when a key was taken.
struct Seen {
  std::vector<std::uint8_t> picture;  // the page on view
  std::vector<std::string> rows;      // its 25 text rows
  std::string status;
};

class Help : public ::testing::Test {
 public:
  void SetUp() override {
    unsetenv("COMSPEC");
    testing::WriteBytes("vandrel2.exe", SampleGameFile());
    host_.before_key = [this] {
      const auto page = PagePixels(DisplayPage());
      Seen seen{{page.begin(), page.end()}, {}, CurrentStatus()};
      for (int row = 1; row <= 25; ++row) seen.rows.push_back(testing::RowText(DisplayPage(), row));
      seen_.push_back(std::move(seen));
    };
  }

  // Only queues and counts the key; nothing happens until the run. A key queued straight on host_
  // would not be counted, and later looks would point at the wrong snapshots.
  Help& Key(std::uint8_t ch, std::uint8_t scan = 0) {
    host_.Key(ch, scan);
    ++keys_;
    return *this;
  }
  // The key's number is noted before Key raises the count, so the look finds the screen as it was
  // when this very key was taken.
  Help& Look() {
    looks_.push_back(keys_);
    return Key('q');
  }
  // Adds the Esc and the last key that end the editor, then expects one snapshot for each counted
  // key. Snapshots can be checked only after this call, since seen_ is filled during the run.
  int RunToEnd() {
    Key(27).Key(' ');
    const int status = testing::Run(host_, EditorMain);
    EXPECT_FALSE(host_.ended_by_exhausted_script) << "the editor did not take every key";
    EXPECT_EQ(seen_.size(), keys_);
    return status;
  }
  const Seen& Looked(std::size_t i) const { return seen_.at(looks_.at(i)); }
  const Seen& AtKey(std::size_t i) const { return seen_.at(i); }

  testing::TempDir dir_;
  HeadlessHost host_;
  std::vector<Seen> seen_;
  std::size_t keys_ = 0;
  std::vector<std::size_t> looks_;
};

struct HelpCase {
  const char* name;
  bool desktop_window;
};

void PrintTo(const HelpCase& c, std::ostream* os) {
  *os << c.name;
}

class HelpScreen : public Help, public ::testing::WithParamInterface<HelpCase> {};

// The keys are numbered 0 look, 1 F1, 2 Esc, 3 F2, 4 look. Snapshot 2 therefore holds the first
// help page and snapshot 3 the second, which is how the loop below pairs them with the lists.
TEST_P(HelpScreen, ListsTheMouseAndEveryKeyOnTwoPagesAndGivesThePictureBackAtTheLast) {
  const bool window = GetParam().desktop_window;
  host_.desktop_window = window;
  host_.Pointer(0, 30, 40);
  Look();           // 0: the picture
  Key(0, kScanF1);  // the help comes up
  Key(27);          // 2: Esc on the first page only turns it
  Key(0, kScanF2);  // 3: so does any key on the second, which goes back
  Look();           // 1: the picture again
  EXPECT_EQ(RunToEnd(), 0);
  std::vector<std::string> first = {
      "      The mouse and the keys (1/2)",
      "",
      "Left button   in the picture: the ground",
      "              goes to the pointer; drag",
      "              to paint",
      "Shift+Left    a flat stroke at the",
      "              height of its first point",
      "Right button  a straight line from the",
      "              press to the pointer",
      "Left button   in the overview: the view",
      "              goes there",
      "F2            save: type a name, Enter",
      "F3            load from such a copy",
      "F4            reference: a copy in grey",
      "              under the ground",
      "Ctrl+Z        undo a step",
      "Ctrl+Y        redo it",
      "Esc, any key  quit (unsaved edits lost)",
      "F1            the help: this list",
  };
  std::vector<std::string> second = {
      "[ or ,        range: its first column at",
      "              the pointer",
      "] or .        its last column",
      "Backspace     no range",
      "F             fill the range: a height",
      "L             ramp: a line end to end",
      "S             smooth the range",
      "C             copy it (to the clipboard",
      "              too)",
      "V             paste at the pointer",
      "Ctrl+V        paste the clipboard's",
      "              heights at the pointer",
      "M             mirror the range",
      "+ or =, -     raise, lower the range",
  };
  if (window) {
    // Index 15 counts the heading and the blank row, so the line lands between the F4 lines and
    // Ctrl+Z.
    first.insert(first.begin() + 15, "F5            play it (setting play)");
    first.push_back("Alt+Enter/F11 fullscreen and back");
    second.insert(second.begin(), "Close button  quit (asks if unsaved)");
  } else {
    // Without the window's lines the range's first key still fits on the first page.
    first.push_back(second[0]);
    first.push_back(second[1]);
    // Either way the first page has 21 rows, 19 common ones and two more; the rows moved there
    // must not be expected twice.
    second.erase(second.begin(), second.begin() + 2);
  }
  second.insert(second.begin(), {"      The mouse and the keys (2/2)", ""});
  for (const auto& [page, listed] : {std::pair{2, first}, std::pair{3, second}}) {
    const Seen& help = AtKey(static_cast<std::size_t>(page));
    // Covers text rows 2 to 23. Rows past the end of the list must be empty, so text left over
    // from the other page would fail here.
    for (std::size_t i = 0; i < 22; ++i)
      EXPECT_EQ(help.rows.at(1 + i), i < listed.size() ? listed[i] : "")
          << "page " << page - 1 << " row " << 2 + i;
    EXPECT_EQ(help.rows.at(23), page == 2 ? "    Any key or click: the next page"
                                          : "       Any key or click goes back");
    EXPECT_EQ(help.status, "vandrel2.exe");  // no spot while the help shows
  }
  EXPECT_TRUE(Looked(1).picture == Looked(0).picture);
  EXPECT_EQ(Looked(1).status, Looked(0).status);
}

INSTANTIATE_TEST_SUITE_P(Hosts, HelpScreen,
                         ::testing::Values(HelpCase{"in_a_window", true},
                                           HelpCase{"on_a_page", false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(Help, AClickGoesBackAndEditsNothing) {
  Look();
  Key(0, kScanF1);
  host_.Click(20, 50);  // the next page
  // The press closes the second page. The move with the button still down must not paint either:
  // with the view at 100, x 10 and 11 are columns 110 and 111, checked below.
  host_.Pointer(1, 10, 50).Pointer(1, 11, 60).Pointer(0, 11, 60);
  Look();
  EXPECT_EQ(RunToEnd(), 0);
  EXPECT_TRUE(Looked(1).picture == Looked(0).picture);
  EXPECT_EQ(Heights[110], SampleTerrain()[110]);
  EXPECT_EQ(Heights[111], SampleTerrain()[111]);
  // Column 111 is the view's start 100 plus x 11, and pointer 139 is 199 minus y 60. The height is
  // still the sample's.
  EXPECT_EQ(Looked(1).status, "vandrel2.exe \xE2\x80\x94 column 111, height " +
                                  std::to_string(SampleTerrain()[111]) + ", pointer 139");
}

TEST_F(Help, TheKeysAtTheHelpDoNothingElse) {
  // F2 and F3 on the help only turn its pages: no prompt follows, and the next key is the
  // editor's.
  Look();
  Key(0, kScanF1).Key(0, kScanF2).Key(0, kScanF3);
  Look();
  EXPECT_EQ(RunToEnd(), 0);
  EXPECT_TRUE(Looked(1).picture == Looked(0).picture);
  EXPECT_EQ(Looked(1).rows, Looked(0).rows);
}

// RunToEnd is not used because it would add its own Esc and key, while here F1 itself has to be
// the key after Esc.
TEST_F(Help, IsIgnoredAtThePromptAndAfterEsc) {
  // At the prompt F1 is no key of the line editor; after Esc it is the last key.
  Key(0, kScanF2).Key(0, kScanF1).Key('a').Key('b').Key(13);
  Key(27).Key(0, kScanF1);
  const int status = testing::Run(host_, EditorMain);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(host_.ended_by_exhausted_script) << "the editor did not take every key";
  EXPECT_EQ(seen_.size(), keys_);
  EXPECT_TRUE(std::filesystem::exists("ab.exe"));
  EXPECT_EQ(seen_.back().rows.at(1), "");  // the help never came up over the last wait
  // Key 5 is the Esc, after F2, F1, a, b and Enter, so the screen must be the same before and
  // after it.
  EXPECT_EQ(seen_.back().rows, AtKey(5).rows);
}

}  // namespace
}  // namespace marl
