// The save command with interpreters that misbehave: real scripts named by COMSPEC.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "editor/history.h"
#include "editor/main_loop.h"
#include "editor/state.h"
#include "platform/keyboard.h"
#include "tests/testing.h"
#include "tools/sample_terrain.h"

namespace marl {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The interpreter's tail split as a shell splits it: $3 the source, $4 the destination.
constexpr const char* kSplitTail = "set -- $1\n";

long KibOf(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string_view(field).size());
  return -1;
}

int ReadPid(const char* file) {
  std::ifstream in(file);
  int pid = 0;
  in >> pid;
  return pid;
}

// Whether a process has ended (a zombie has) within two seconds.
bool Gone(int pid) {
  if (pid <= 0) return false;
  for (auto end = Clock::now() + std::chrono::seconds(2); Clock::now() < end;) {
    if (::kill(pid, 0) != 0) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    for (int i = 0; i < 3 && stat >> field; ++i) {
    }
    if (field == "Z") return true;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return false;
}

// The names in a folder, sorted, hidden ones too.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class SaveFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = SampleGameFile();
    testing::WriteBytes("vandrel2.exe", game_);
    host_.before_key = [this] {
      std::vector<std::string> rows;
      for (int row = 1; row <= 25; ++row) rows.push_back(testing::RowText(0, row));
      screens_.push_back(std::move(rows));
    };
  }
  void TearDown() override { unsetenv("COMSPEC"); }

  // The interpreter: a shell script of these lines.
  void Interpreter(const std::string& body) {
    const fs::path path = dir_.path() / "interp.sh";
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all);
    setenv("COMSPEC", path.c_str(), 1);
  }

  // An edit at column 105, then F2 with `name`.
  void EditAndSave(std::string_view name) { host_.Click(5, 0).Scan(kScanF2).Text(name).Key(13); }

  // Ends the editor with Esc and a key; returns the exit status.
  int Run() {
    host_.Key(27).Key('q');
    const int status = testing::Run(host_, EditorMain);
    EXPECT_FALSE(host_.ended_by_exhausted_script) << "the editor did not take every key";
    return status;
  }

  bool SawPromptRow(std::string_view text) const {
    return std::any_of(screens_.begin(), screens_.end(),
                       [&](const auto& rows) { return rows[24].rfind(text, 0) == 0; });
  }
  bool SawOnScreen(std::string_view text) const {
    return std::any_of(screens_.begin(), screens_.end(), [&](const auto& rows) {
      return std::any_of(rows.begin(), rows.end(),
                         [&](const std::string& row) { return row.find(text) != row.npos; });
    });
  }

  std::vector<std::uint8_t> Saved() const {
    auto bytes = game_;
    const auto terrain = SampleTerrain();
    std::copy(terrain.begin(), terrain.end(), bytes.begin() + 42563);
    bytes[42563 + 105] = 199;
    return bytes;
  }

  testing::TempDir dir_;
  std::vector<std::uint8_t> game_;
  HeadlessHost host_;
  std::vector<std::vector<std::string>> screens_;  // rows 1 to 25 at each key
};

TEST_F(SaveFaults, AChattyInterpreterShowsAsItComesInBoundedMemory) {
  Interpreter(std::string(kSplitTail) +
              "yes 'a chatty interpreter says this line again' | head -c 300000000\n"
              "echo last words\ncp \"$3\" \"$4\"\n");
  EditAndSave("chatty");
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  const long before = KibOf("VmRSS:");
  int outputs_seen = 0;
  host_.close_while_running = [&] {
    outputs_seen = host_.frames;
    return false;
  };
  const auto start = Clock::now();
  EXPECT_EQ(Run(), 0);
  const auto seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const long peak = KibOf("VmHWM:");
  ASSERT_GT(before, 0);
  EXPECT_LT(peak - before, 64 * 1024) << "peak " << peak << " KiB against " << before << " KiB";
  EXPECT_LT(seconds, 120);
  EXPECT_GT(outputs_seen, 10);  // shown while it ran, not at its end
  EXPECT_EQ(testing::ReadBytes("chatty.exe"), Saved());
}

TEST_F(SaveFaults, ABackgroundJobHoldingTheOutputDoesNotHoldTheEditor) {
  Interpreter(std::string(kSplitTail) +
              "sleep 30 &\necho $! > job.pid\ncp \"$3\" \"$4\"\necho copied\n");
  EditAndSave("bg");
  const auto start = Clock::now();
  EXPECT_EQ(Run(), 0);
  const auto took = Clock::now() - start;
  const int job = ReadPid("job.pid");
  ASSERT_GT(job, 0);
  EXPECT_TRUE(Gone(job)) << "what the command left running ends with it";
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_EQ(testing::ReadBytes("bg.exe"), Saved());
}

TEST_F(SaveFaults, CloseWhileTheInterpreterHangsEndsTheProgramAndItsGroup) {
  Interpreter("echo $$ > interp.pid\nsleep 1000 &\necho $! > job.pid\nwait\n");
  EditAndSave("hang");
  const auto start = Clock::now();
  host_.close_while_running = [&] {
    return ReadPid("job.pid") > 0 && Clock::now() - start > milliseconds(500);
  };
  const int status = testing::Run(host_, EditorMain);
  EXPECT_EQ(status, 0);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
  EXPECT_GE(host_.command_turns, 10);  // the window was answered all the while
  EXPECT_TRUE(Gone(ReadPid("interp.pid")));
  EXPECT_TRUE(Gone(ReadPid("job.pid")));
  EXPECT_FALSE(fs::exists("hang.exe"));
  EXPECT_EQ(testing::ReadBytes("vandrel2.exe"), game_);
}

// Ctrl-Break while the interpreter runs goes to it, as under DOS: it is asked to stop, and
// ended a second later if it does not; its words stay until a key, nothing is saved, and the
// editor goes on with the terrain.
struct BreakCase {
  const char* name;
  const char* first_lines;  // of the interpreter, before it starts a copy that hangs
};

void PrintTo(const BreakCase& c, std::ostream* os) {
  *os << c.name;
}

class BreakWhileCopying : public SaveFaults, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BreakWhileCopying, StopsTheInterpreterAndGoesOnEditing) {
  Interpreter(std::string(GetParam().first_lines) +
              "echo copying\n: > .hang.exe.copying\nsleep 1000 &\necho $! > job.pid\nwait\n");
  EditAndSave("hang");
  bool pressed = false;
  host_.close_while_running = [&] {
    if (!pressed && ReadPid("job.pid") > 0) {
      pressed = true;
      host_.Scan(kScanBreak);
      host_.Key(' ');                      // the interpreter's words stay until a key
      host_.Click(6, 0).Key(27).Key('q');  // editing again, then the end
    }
    return false;
  };
  EXPECT_EQ(testing::Run(host_, EditorMain), 0);
  EXPECT_FALSE(host_.ended_by_exhausted_script) << "the editor did not take every key";
  EXPECT_TRUE(pressed);
  EXPECT_EQ(host_.stdout_text, "");
  EXPECT_TRUE(SawOnScreen("copying"));
  EXPECT_TRUE(Gone(ReadPid("job.pid")));
  EXPECT_FALSE(fs::exists("hang.exe"));
  EXPECT_FALSE(fs::exists(".hang.exe.copying"));
  EXPECT_EQ(Heights[105], 199);
  EXPECT_EQ(Heights[106], 199);  // the click after it
  EXPECT_EQ(testing::ReadBytes("vandrel2.exe"), game_);
}

INSTANTIATE_TEST_SUITE_P(SaveFaults, BreakWhileCopying,
                         ::testing::Values(BreakCase{"EndsAtTheSignal", ""},
                                           BreakCase{"IgnoresTheSignal", "trap '' INT\n"}),
                         [](const ::testing::TestParamInfo<BreakCase>& p) {
                           return std::string(p.param.name);
                         });

// What an interpreter starts in a session of its own does not outlive the save.
TEST_F(SaveFaults, ADescendantInASessionOfItsOwnEndsWithTheCommand) {
  for (const bool closed : {false, true}) {
    fs::remove("job.pid");
    HeadlessHost host;
    Interpreter(std::string(kSplitTail) + "setsid sleep 1000 &\necho $! > job.pid\n" +
                (closed ? "wait\n" : "cp \"$3\" \"$4\"\n"));
    host.Click(5, 0).Scan(kScanF2).Text("away").Key(13);
    if (closed) {
      host.close_while_running = [&] { return ReadPid("job.pid") > 0; };
    } else {
      host.Key(27).Key('q');
    }
    EXPECT_EQ(testing::Run(host, EditorMain), 0) << closed;
    const int job = ReadPid("job.pid");
    ASSERT_GT(job, 0) << closed;
    EXPECT_TRUE(Gone(job)) << closed;
    if (job > 0 && !Gone(job)) ::kill(job, SIGKILL);
  }
}

// A name that leads to the game file by a link is never written, whatever the interpreter says.
struct LinkCase {
  const char* name;
  const char* interpreter;  // "" for the project's own
  const char* says;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
  *os << c.name;
}

class LinkToTheGame : public SaveFaults, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkToTheGame, LeavesTheGameFileAndKeepsTheTerrain) {
  const LinkCase& c = GetParam();
  if (std::string_view(c.name) == "SymbolicLink") fs::create_symlink("vandrel2.exe", "link.exe");
  if (std::string_view(c.name) == "HardLink") fs::create_hard_link("vandrel2.exe", "link.exe");
  if (*c.interpreter) Interpreter(c.interpreter);
  EditAndSave("link");
  host_.Key(' ');
  std::vector<bool> unsaved;
  const auto before_key = host_.before_key;
  host_.before_key = [&] {
    before_key();
    unsaved.push_back(Unsaved());
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(SawOnScreen(c.says));
  EXPECT_EQ(testing::ReadBytes("vandrel2.exe"), game_);
  EXPECT_EQ(Heights[105], 199);
  ASSERT_FALSE(unsaved.empty());
  EXPECT_TRUE(unsaved.back());  // still unsaved at the end
}

INSTANTIATE_TEST_SUITE_P(
    SaveFaults, LinkToTheGame,
    ::testing::Values(LinkCase{"SymbolicLink", "", "File cannot be copied onto itself"},
                      LinkCase{"HardLink", "", "File cannot be copied onto itself"},
                      LinkCase{"LeftByTheInterpreter",
                               "set -- $1\nln -s \"$3\" \"$4\"\necho '        1 file(s) copied'\n",
                               "File cannot be copied onto itself"}),
    [](const ::testing::TestParamInfo<LinkCase>& p) { return std::string(p.param.name); });

// A copy that leaves no file: the save makes none either, says so, and keeps the terrain.
struct NoCopyCase {
  const char* name;
  const char* interpreter;  // the script's lines; $MARLCMD is the project's interpreter
  const char* says;         // on the screen before the key
};

void PrintTo(const NoCopyCase& c, std::ostream* os) {
  *os << c.name;
}

class NoCopy : public SaveFaults, public ::testing::WithParamInterface<NoCopyCase> {};

TEST_P(NoCopy, LeavesNoFileAndKeepsTheTerrain) {
  const NoCopyCase& c = GetParam();
  setenv("MARLCMD", MARLCMD_PATH, 1);
  Interpreter(c.interpreter);
  EditAndSave("lost");
  host_.Key(' ');
  EXPECT_EQ(Run(), 0);
  unsetenv("MARLCMD");
  EXPECT_FALSE(fs::exists("lost.exe"));
  EXPECT_FALSE(fs::exists(".lost.exe.copying"));
  EXPECT_TRUE(SawOnScreen(c.says));
  EXPECT_EQ(Heights[105], 199);
  EXPECT_EQ(testing::ReadBytes("vandrel2.exe"), game_);
}

INSTANTIATE_TEST_SUITE_P(
    SaveFaults, NoCopy,
    ::testing::Values(NoCopyCase{"NoOp", "exit 0\n", "File not found"},
                      NoCopyCase{"Failing", "echo no luck\nexit 1\n", "no luck"},
                      NoCopyCase{"FileSizeLimit", "ulimit -f 40\nexec \"$MARLCMD\" \"$@\"\n",
                                 "Insufficient disk space"}),
    [](const ::testing::TestParamInfo<NoCopyCase>& p) { return std::string(p.param.name); });

// A small file system of its own mounted over a folder, for as long as the object lives.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const fs::path& where, const char* options = "size=80k")
      : where_(where) {
    fs::create_directory(where_);
    mounted_ = ::mount("tmpfs", where_.c_str(), "tmpfs", 0, options) == 0;
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  ~SmallFileSystem() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  fs::path where_;
  bool mounted_ = false;
};

TEST_F(SaveFaults, AFullDiskLeavesNoFileAndKeepsTheTerrain) {
  SmallFileSystem small(dir_.path() / "small");
  if (!small.mounted()) GTEST_SKIP() << "no small file system can be mounted here (needs root)";
  fs::current_path("small");
  testing::WriteBytes("vandrel2.exe", game_);  // room for it, not for a copy
  EditAndSave("full");
  host_.Key(' ');
  EXPECT_EQ(Run(), 0);
  const bool left = fs::exists("full.exe") || fs::exists(".full.exe.copying");
  fs::current_path(dir_.path());
  EXPECT_FALSE(left);
  EXPECT_TRUE(SawOnScreen("Insufficient disk space"));
  EXPECT_EQ(Heights[105], 199);
}

// A save again under a name saved before, when the copy fails half way: the earlier save is
// kept byte for byte, and nothing else is left in its folder.
struct EarlierSaveCase {
  const char* name;
  bool small_file_system;   // the folder is a small file system of its own
  const char* interpreter;  // "" for the project's own
};

void PrintTo(const EarlierSaveCase& c, std::ostream* os) {
  *os << c.name;
}

class EarlierSave : public SaveFaults, public ::testing::WithParamInterface<EarlierSaveCase> {};

TEST_P(EarlierSave, IsKeptWhenTheCopyFails) {
  const EarlierSaveCase& c = GetParam();
  std::unique_ptr<SmallFileSystem> small;
  if (c.small_file_system) {
    small = std::make_unique<SmallFileSystem>(dir_.path() / "small", "size=128k");
    if (!small->mounted()) GTEST_SKIP() << "no small file system can be mounted here (needs root)";
    fs::current_path("small");
    testing::WriteBytes("vandrel2.exe", game_);
  }
  const auto earlier = testing::PatternBytes(46000);
  testing::WriteBytes("mymap.exe", earlier);
  setenv("MARLCMD", MARLCMD_PATH, 1);
  if (*c.interpreter) Interpreter(c.interpreter);
  const std::vector<std::string> before = Names(".");
  EditAndSave("mymap");
  host_.Key(' ');
  EXPECT_EQ(Run(), 0);
  unsetenv("MARLCMD");
  const auto kept = testing::ReadBytes("mymap.exe");
  const std::vector<std::string> after = Names(".");
  fs::current_path(dir_.path());
  EXPECT_TRUE(kept == earlier);
  EXPECT_EQ(after, before);
  EXPECT_TRUE(SawOnScreen("Insufficient disk space"));
  EXPECT_EQ(Heights[105], 199);
}

INSTANTIATE_TEST_SUITE_P(
    SaveFaults, EarlierSave,
    ::testing::Values(EarlierSaveCase{"FullDisk", true, ""},
                      EarlierSaveCase{"FileSizeLimit", false,
                                      "ulimit -f 40\nexec \"$MARLCMD\" \"$@\"\n"}),
    [](const ::testing::TestParamInfo<EarlierSaveCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace marl
