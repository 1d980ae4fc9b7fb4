/*
 * Checks loading and saving of the 3000 terrain heights, held in a file as one byte each from
 * offset 42563. Each test works with relative names inside its own TempDir, so the order of the
 * tests does not matter. Files are prepared and read back through WriteBytes and ReadBytes,
 * independently of the code under test, and ErrorOf turns a raised error into a number to compare.
 */
#include "editor/terrain.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>

#include "editor/state.h"
#include "platform/errors.h"
#include "tests/testing.h"

namespace marl {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::PatternBytes;
using testing::ReadBytes;
using testing::WriteBytes;

constexpr std::size_t kBlock = 42563;

// Heights run from 20 to 199 and start again: index 179 gives 199 and index 180 gives 20. All fit
// in a byte and none is 0, so a zero found after a load was stored by that load.
HeightArray Ramp() {
  HeightArray h{};
  for (std::size_t i = 0; i < h.size(); ++i) h[i] = static_cast<std::int16_t>(20 + i % 180);
  return h;
}

TEST(Terrain, FullSizeRoundTripTouchesOnlyTheBlock) {
  testing::TempDir dir;
  const auto original = PatternBytes(50000);
  WriteBytes("game.exe", original);
  HeightArray loaded{};
  LoadTerrain("game.exe", loaded);
  for (std::size_t i = 0; i < std::size_t{kColumns}; ++i)
    ASSERT_EQ(loaded[i], original[kBlock + i]) << i;

  const HeightArray edited = Ramp();
  // Saved under the upper-case name but read back under the lower-case one, so the save has to
  // find the existing file.
  SaveTerrain("GAME.EXE", edited);
  const auto saved = ReadBytes("game.exe");
  // The block ends at 45563, so the 4437 bytes after it must survive too.
  ASSERT_EQ(saved.size(), original.size());
  for (std::size_t i = 0; i < saved.size(); ++i) {
    if (i >= kBlock && i < kBlock + std::size_t{kColumns})
      ASSERT_EQ(saved[i], edited[i - kBlock]) << i;
    else
      ASSERT_EQ(saved[i], original[i]) << i;
  }
  HeightArray again{};
  LoadTerrain("game.exe", again);
  EXPECT_EQ(again, edited);
}

TEST(Terrain, ShortFilesReadZerosPastTheirEnd) {
  struct Case {
    std::size_t size;
    std::size_t from_file;
  };
  // The file holds size minus 42563 heights: 44000 leaves 1437, 42564 leaves one, and a file of
  // exactly 42563 bytes ends where the block begins.
  for (const Case c : {Case{44000, 1437}, Case{42563, 0}, Case{0, 0}, Case{42564, 1}}) {
    testing::TempDir dir;
    const auto bytes = PatternBytes(c.size);
    WriteBytes("short.exe", bytes);
    HeightArray heights = Ramp();
    LoadTerrain("short.exe", heights);
    // The file's bytes are indexed only below from_file, which keeps the empty file's vector from
    // being read.
    for (std::size_t i = 0; i < std::size_t{kColumns}; ++i)
      ASSERT_EQ(heights[i], i < c.from_file ? bytes[kBlock + i] : 0) << c.size << " " << i;
    EXPECT_EQ(fs::file_size("short.exe"), c.size);
  }
}

TEST(Terrain, SaveIntoAMissingFileCreatesItWithTheBlockLast) {
  testing::TempDir dir;
  const HeightArray heights = Ramp();
  SaveTerrain("new.exe", heights);
  const auto bytes = ReadBytes("new.exe");
  // 42563 bytes before the block plus 3000 heights.
  ASSERT_EQ(bytes.size(), 45563u);
  for (std::size_t i = 0; i < std::size_t{kColumns}; ++i) ASSERT_EQ(bytes[kBlock + i], heights[i]);
}

TEST(Terrain, LoadOfAMissingNameIsFileNotFoundAndMakesNoFile) {
  testing::TempDir dir;
  HeightArray heights = Ramp();
  EXPECT_EQ(ErrorOf([&] { LoadTerrain("missing.exe", heights); }), kFileNotFound);
  EXPECT_FALSE(fs::exists("missing.exe"));
  // A failed load leaves the caller's heights as they were.
  EXPECT_EQ(heights, Ramp());
}

TEST(Terrain, ReadOnlyFileIsNotWritten) {
  testing::TempDir dir;
  const auto original = PatternBytes(46000);
  WriteBytes("ro.exe", original);
  fs::permissions("ro.exe", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(ErrorOf([] { SaveTerrain("ro.exe", Ramp()); }), kPathFileAccessError);
  EXPECT_EQ(ReadBytes("ro.exe"), original);
  HeightArray heights{};
  EXPECT_EQ(ErrorOf([&] { LoadTerrain("ro.exe", heights); }), 0);  // reading is fine
}

// The file services' errors reach the caller unchanged (their table is the file services'
// own test).
TEST(Terrain, FileErrorsPassThrough) {
  testing::TempDir dir;
  fs::create_directory("folder.exe");
  HeightArray heights{};
  EXPECT_EQ(ErrorOf([&] { LoadTerrain("folder.exe", heights); }), kPathFileAccessError);
  // The backslash separates folders here, so the missing folder is reported and not created.
  EXPECT_EQ(ErrorOf([] { SaveTerrain("nodir\\x.exe", Ramp()); }), kPathNotFound);
  EXPECT_FALSE(fs::exists("nodir"));
}

// A file-size limit stands in for a full disk.
class FileSizeLimit {
 public:
  // Only the soft limit changes; the hard limit stays, so the destructor may raise the soft one
  // again.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

TEST(Terrain, FullDiskKeepsTheColumnsWrittenBeforeIt) {
  MARL_SKIP_IN_BROWSER_BUILD(testing::kNeedsSpecialFiles);
  testing::TempDir dir;
  const HeightArray heights = Ramp();
  int error = 0;
  {
    // The limit applies to the whole process, so this scope ends it before the results are read
    // and checked.
    FileSizeLimit limit(43000);
    error = ErrorOf([&] { SaveTerrain("full.exe", heights); });
  }
  EXPECT_EQ(error, kDiskFull);
  const auto bytes = ReadBytes("full.exe");
  ASSERT_EQ(bytes.size(), 43000u);
  // 43000 - 42563 leaves room for the first 437 columns.
  for (std::size_t i = 0; i < 43000 - kBlock; ++i) ASSERT_EQ(bytes[kBlock + i], heights[i]) << i;
}

TEST(Terrain, HeightOutsideAByteIsRefusedAtItsColumn) {
  testing::TempDir dir;
  WriteBytes("g.exe", std::vector<std::uint8_t>(45563, 7));
  HeightArray heights = Ramp();
  // 256 is the first value too large for a byte. Columns 0 to 9 are already written when it is
  // refused, and column 10 keeps its old 7.
  heights[10] = 256;
  EXPECT_EQ(ErrorOf([&] { SaveTerrain("g.exe", heights); }), kIllegalFunctionCall);
  const auto bytes = ReadBytes("g.exe");
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(bytes[kBlock + i], heights[i]);
  EXPECT_EQ(bytes[kBlock + 10], 7);
}

TEST(Terrain, NamesAreCaseInsensitiveAndOtherDrivesUnavailable) {
  testing::TempDir dir;
  WriteBytes("MyMap.exe", PatternBytes(46000));
  HeightArray a{}, b{};
  LoadTerrain("mymap.exe", a);
  LoadTerrain("C:MYMAP.EXE", b);
  EXPECT_EQ(a, b);
  // 42563 * 7 modulo 251 is 4, so the equal arrays above are not merely both zero.
  EXPECT_EQ(a[0], PatternBytes(46000)[kBlock]);
  EXPECT_EQ(ErrorOf([&] { LoadTerrain("a:mymap.exe", a); }), kDeviceUnavailable);
}

}  // namespace
}  // namespace marl
