/*
 * Runs the DOS name resolver, DosFile and the errno mapping against real files in a temporary
 * folder. Two tables drive the larger tests: one pairs a typed name with its error or resolved
 * path, the other pairs a kind of name with the errors of opening it for reading and for writing.
 * Their loops print the name with a failure and go on to the next entry. The folder's contents are
 * set up before a loop starts, and the entries depend on them.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/dos_names.h"
#include "platform/errors.h"
#include "platform/hosts/posix/posix_file_system.h"
#include "tests/testing.h"

namespace marl {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;

struct NameCase {
  const char* name;
  int error;             // 0 when accepted
  const char* resolved;  // relative to the folder, or absolute when it starts with '/'
};

// The control characters are split from the following b because a hex escape takes in the hex
// digits after it: written together, \x01b would be the single character 0x1B.
const NameCase kNames[] = {
    {"a.exe", 0, "a.exe"},
    {"c:a.exe", 0, "a.exe"},
    {"C:a.exe", 0, "a.exe"},
    {"d:a.exe", kDeviceUnavailable, nullptr},
    {"Z:\\a.exe", kDeviceUnavailable, nullptr},
    {"sub\\abc.exe", 0, "sub/abc.exe"},
    {"sub/abc.exe", 0, "sub/abc.exe"},
    {"SUB\\ABC.EXE", 0,
     "sub/ABC.EXE"},              // the folder matches whatever the case; a new file as typed
    {"game.exe", 0, "Game.EXE"},  // an existing file matches whatever the case
    {".\\sub\\..\\a.exe", 0, "a.exe"},
    {"sub\\.\\x", 0, "sub/x"},
    {"/x.exe", 0, "/x.exe"},
    {"\\x.exe", 0, "/x.exe"},
    {"c:\\..\\x.exe", 0, "/x.exe"},
    {"my map.exe", 0, "my map.exe"},
    {"noext", 0, "noext"},
    {".exe", kBadFileName, nullptr},
    {"a.b.exe", kBadFileName, nullptr},
    {"a..exe", kBadFileName, nullptr},
    {".hidden", kBadFileName, nullptr},
    {"sub\\.x", kBadFileName, nullptr},
    {"sub\\", kBadFileName, nullptr},
    {"sub/", kBadFileName, nullptr},
    {"a\\\\b", kBadFileName, nullptr},
    {"", kBadFileName, nullptr},
    {"a*.exe", kBadFileName, nullptr},
    {"a?.exe", kBadFileName, nullptr},
    {"a\".exe", kBadFileName, nullptr},
    {"a|b", kBadFileName, nullptr},
    {"a+b", kBadFileName, nullptr},
    {"a,b", kBadFileName, nullptr},
    {"a:b", kDeviceUnavailable, nullptr},  // drive A:
    {"ab:c", kBadFileName, nullptr},
    {"c:a:b", kBadFileName, nullptr},
    {"a;b", kBadFileName, nullptr},
    {"a<b", kBadFileName, nullptr},
    {"a=b", kBadFileName, nullptr},
    {"a>b", kBadFileName, nullptr},
    {"a[b", kBadFileName, nullptr},
    {"a]b", kBadFileName, nullptr},
    {"a\x01"
     "b",
     kBadFileName, nullptr},
    {"a\x1f"
     "b",
     kBadFileName, nullptr},
};

TEST(DosNames, Rules) {
  testing::TempDir dir;
  fs::create_directory("sub");
  testing::WriteBytes("Game.EXE", {1});
  const fs::path base = fs::current_path();
  for (const NameCase& c : kNames) {
    const ResolvedName r = ResolveDosName(c.name);
    EXPECT_EQ(r.error, c.error) << c.name;
    // Refused names carry a null path, so for them only the error is compared.
    if (c.resolved) {
      const fs::path expected = c.resolved[0] == '/' ? fs::path(c.resolved) : base / c.resolved;
      EXPECT_EQ(r.path, expected) << c.name;
    }
  }
}

// This needs a host that tells case apart; elsewhere the second write would land in the first
// file. Capitals sort before small letters in ASCII, so MAP.exe comes ahead of Map.exe although it
// was created later.
TEST(DosNames, AmongEntriesDifferingInCaseTheFirstSortedWins) {
  testing::TempDir dir;
  testing::WriteBytes("Map.exe", {1});
  testing::WriteBytes("MAP.exe", {2});
  EXPECT_EQ(ResolveDosName("map.exe").path.filename(), "MAP.exe");
  EXPECT_EQ(ResolveDosName("Map.exe").path.filename(), "Map.exe");  // an exact match first
}

// The error of each kind of name, opened for reading and for writing; the file services'
// callers hand these on unchanged.
struct OpenCase {
  const char* name;
  int reading;  // 0 when it opens
  int writing;
  bool special;  // a pipe or a device, which the browser build does not have
};

const OpenCase kOpens[] = {
    {"missing.exe", kFileNotFound, 0, false},
    {"nodir\\x.exe", kPathNotFound, kPathNotFound, false},
    {"folder", kPathFileAccessError, kPathFileAccessError, false},
    {"ro.exe", 0, kPathFileAccessError, false},
    {"d:x.exe", kDeviceUnavailable, kDeviceUnavailable, false},
    {"a*.exe", kBadFileName, kBadFileName, false},
    {"pipe", kPathFileAccessError, kPathFileAccessError, true},  // refused without blocking
    {"/dev/null", kPathFileAccessError, kPathFileAccessError, true},
};

TEST(DosFile, OpenErrorsByKindOfName) {
  testing::TempDir dir;
  fs::create_directory("folder");
  testing::WriteBytes("ro.exe", {1});
  fs::permissions("ro.exe", fs::perms::owner_read);
#ifndef __EMSCRIPTEN__
  // Opening a pipe normally waits for the other end, and nothing here opens one, so a blocking
  // open would hang the test instead of failing it.
  ASSERT_EQ(mkfifo("pipe", 0666), 0);
#endif
  for (const OpenCase& c : kOpens) {
#ifdef __EMSCRIPTEN__
    if (c.special) continue;
#endif
    // Reading has to be tried first: the write creates missing.exe, and a read after it would
    // succeed where kFileNotFound is expected.
    EXPECT_EQ(ErrorOf([&] { DosFile f(c.name, FileAccess::kRead); }), c.reading) << c.name;
    EXPECT_EQ(ErrorOf([&] { DosFile f(c.name, FileAccess::kWrite); }), c.writing) << c.name;
  }
  EXPECT_TRUE(fs::exists("missing.exe"));  // writing creates it, empty
  EXPECT_EQ(fs::file_size("missing.exe"), 0u);
  EXPECT_FALSE(fs::exists("nodir"));
  // The refused write must not have truncated the file on its way to the error.
  EXPECT_EQ(testing::ReadBytes("ro.exe"), std::vector<std::uint8_t>{1});
}

TEST(DosFile, PositionsCountFromOne) {
  testing::TempDir dir;
  testing::WriteBytes("f", {10, 11, 12});
  DosFile f("f", FileAccess::kRead);
  EXPECT_EQ(ErrorOf([&] { f.Seek(0); }), kBadRecordNumber);
  // Position 2 is the second byte, 11. Two bytes are left from there, so the four-byte buffer is
  // only partly filled and Read returns 2.
  f.Seek(2);
  std::uint8_t byte[4] = {};
  EXPECT_EQ(f.Read(byte), 2u);
  EXPECT_EQ(byte[0], 11);
  EXPECT_EQ(f.Read(byte), 0u);  // at the end: nothing, no error
}

TEST(DosFile, HostErrorsMapToTheTable) {
  EXPECT_EQ(ErrorFromErrno(EACCES), kPathFileAccessError);
  EXPECT_EQ(ErrorFromErrno(EISDIR), kPathFileAccessError);
  EXPECT_EQ(ErrorFromErrno(EMFILE), kPathFileAccessError);
  // The errno alone gives path not found, yet the open test expects kFileNotFound for a missing
  // file in an existing folder, so that case cannot rest on this mapping by itself.
  EXPECT_EQ(ErrorFromErrno(ENOENT), kPathNotFound);
  EXPECT_EQ(ErrorFromErrno(EROFS), kPermissionDenied);
  EXPECT_EQ(ErrorFromErrno(ENOSPC), kDiskFull);
  EXPECT_EQ(ErrorFromErrno(EDQUOT), kDiskFull);
  EXPECT_EQ(ErrorFromErrno(EIO), kDeviceIoError);
  EXPECT_EQ(ErrorFromErrno(ENOMEM), kOutOfMemory);
}

}  // namespace
}  // namespace marl
