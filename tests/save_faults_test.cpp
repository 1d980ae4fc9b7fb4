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
#include <thread>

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
  EXPECT_EQ(::kill(job, 0), 0) << "the job was left to run";
  ::kill(job, SIGKILL);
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

TEST_F(SaveFaults, CtrlBreakWhileTheInterpreterHangsBreaksWithoutSaving) {
  Interpreter("sleep 1000 &\necho $! > job.pid\nwait\n");
  host_.stdout_redirected = true;
  EditAndSave("hang");
  bool pressed = false;
  host_.close_while_running = [&] {
    if (!pressed && ReadPid("job.pid") > 0) host_.Scan(kScanBreak), pressed = true;
    return false;
  };
  const auto start = Clock::now();
  EXPECT_EQ(testing::Run(host_, EditorMain), 0);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(host_.stdout_text, "*Break*");
  EXPECT_TRUE(Gone(ReadPid("job.pid")));
  EXPECT_FALSE(fs::exists("hang.exe"));
}

// A copy that leaves no file: the save makes none either, says so, and keeps the terrain.
struct NoCopyCase {
  const char* name;
  const char* interpreter;  // the script's lines; $MARLCMD is the project's interpreter
  const char* says;         // on the screen before the key, or ""
  int keys;                 // the interpreter's failure waits for one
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
  for (int i = 0; i < c.keys; ++i) host_.Key(' ');
  EXPECT_EQ(Run(), 0);
  unsetenv("MARLCMD");
  EXPECT_FALSE(fs::exists("lost.exe"));
  EXPECT_TRUE(SawPromptRow("File not found"));
  if (*c.says) {
    EXPECT_TRUE(SawOnScreen(c.says));
  }
  EXPECT_EQ(Heights[105], 199);
  EXPECT_EQ(testing::ReadBytes("vandrel2.exe"), game_);
}

INSTANTIATE_TEST_SUITE_P(
    SaveFaults, NoCopy,
    ::testing::Values(NoCopyCase{"NoOp", "exit 0\n", "", 1},
                      NoCopyCase{"Failing", "echo no luck\nexit 1\n", "no luck", 2},
                      NoCopyCase{"FileSizeLimit", "ulimit -f 40\nexec \"$MARLCMD\" \"$@\"\n",
                                 "Insufficient disk space", 2}),
    [](const ::testing::TestParamInfo<NoCopyCase>& p) { return std::string(p.param.name); });

// A small file system of its own mounted over a folder, for as long as the object lives.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const fs::path& where) : where_(where) {
    fs::create_directory(where_);
    mounted_ = ::mount("tmpfs", where_.c_str(), "tmpfs", 0, "size=80k") == 0;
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
  host_.Key(' ').Key(' ');
  EXPECT_EQ(Run(), 0);
  const bool left = fs::exists("full.exe");
  fs::current_path(dir_.path());
  EXPECT_FALSE(left);
  EXPECT_TRUE(SawOnScreen("Insufficient disk space"));
  EXPECT_TRUE(SawPromptRow("File not found"));
  EXPECT_EQ(Heights[105], 199);
}

}  // namespace
}  // namespace marl
