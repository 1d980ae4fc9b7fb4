/*
 * Runs the Windows file system against real files in temporary folders and checks that callers get
 * DOS error numbers and DOS name rules from it. The tests reach it through HostFileSystem(), and
 * some go a layer higher, through ResolveDosName or the COPY command of Interpret, to see that the
 * layers agree on which file a name means. Those pass bare names, so they count on TempDir having
 * made its folder the current one.
 */
#include "platform/hosts/win32/win32_file_system.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_names.h"
#include "platform/error_numbers.h"
#include "platform/interpreter.h"
#include "testing.h"

namespace marl {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

TEST(Win32FileSystem, ErrorsAreTheDosNumbersThePosixOneGives) {
  struct Case {
    DWORD win32;
    int dos;
  };
  // Several Win32 codes fold into one DOS number, so a caller cannot tell a missing file from a
  // missing folder or drive. Write protection stays apart from denied access.
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND, kPathNotFound},
      {ERROR_PATH_NOT_FOUND, kPathNotFound},
      {ERROR_INVALID_DRIVE, kPathNotFound},
      {ERROR_ACCESS_DENIED, kPathFileAccessError},
      {ERROR_SHARING_VIOLATION, kPathFileAccessError},
      {ERROR_TOO_MANY_OPEN_FILES, kPathFileAccessError},
      {ERROR_WRITE_PROTECT, kPermissionDenied},
      {ERROR_DISK_FULL, kDiskFull},
      {ERROR_HANDLE_DISK_FULL, kDiskFull},
      {ERROR_NOT_READY, kDiskNotReady},
      {ERROR_CRC, kDeviceIoError},
      {ERROR_NOT_ENOUGH_MEMORY, kOutOfMemory},
      {ERROR_FILENAME_EXCED_RANGE, kBadFileName},
      {ERROR_INVALID_NAME, kBadFileName},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorFromWin32(c.win32), c.dos) << "error " << c.win32;
}

TEST(Win32FileSystem, WritesReadsAndFlushesAtOffsets) {
  TempDir dir;
  FileSystem& files = HostFileSystem();
  const fs::path path = dir.path() / "data.bin";
  Opened out = files.Open(path, OpenMode::kReplace);
  ASSERT_EQ(out.error, 0);
  // 70000 bytes reach past 65536, so the patch below lands at an offset that does not fit in 16
  // bits.
  const std::vector<std::uint8_t> bytes = testing::PatternBytes(70000);
  EXPECT_EQ(out.file->Write(0, bytes).bytes, bytes.size());
  const std::array<std::uint8_t, 3> patch{1, 2, 3};
  EXPECT_EQ(out.file->Write(65536, patch).error, 0);
  EXPECT_EQ(out.file->Flush(), 0);
  EXPECT_EQ(out.file->Close(), 0);

  // The patch replaces bytes 65536 to 65538 in place, so the size stays 70000.
  std::vector<std::uint8_t> want = bytes;
  std::copy(patch.begin(), patch.end(), want.begin() + 65536);
  EXPECT_EQ(ReadBytes(path), want);
  Opened in = files.Open(path, OpenMode::kRead);
  ASSERT_EQ(in.error, 0);
  EXPECT_EQ(in.file->Status().kind, EntryKind::kFile);
  EXPECT_EQ(in.file->Status().size, 70000u);
  std::vector<std::uint8_t> tail(100);
  const Transfer read = in.file->Read(69990, tail);  // short only at the end
  // 70000 - 69990 leaves 10 bytes for a buffer of 100. Meeting the end of the file is a short
  // count, not an error.
  EXPECT_EQ(read.bytes, 10u);
  EXPECT_EQ(read.error, 0);
}

TEST(Win32FileSystem, EntriesFoldersAndMissingNames) {
  TempDir dir;
  FileSystem& files = HostFileSystem();
  WriteBytes(dir.path() / "Game.EXE", {1, 2, 3});
  fs::create_directory(dir.path() / "maps");
  EXPECT_EQ(files.Status(dir.path() / "Game.EXE").kind, EntryKind::kFile);
  EXPECT_EQ(files.Status(dir.path() / "maps").kind, EntryKind::kFolder);
  // For Status a missing entry is an answer, not a failure: the error stays 0, even when the
  // folder above is missing too. Open and Remove report kPathNotFound for such a name.
  const EntryStatus missing = files.Status(dir.path() / "nothing.exe");
  EXPECT_EQ(missing.kind, EntryKind::kMissing);
  EXPECT_EQ(missing.error, 0);
  EXPECT_EQ(files.Status(dir.path() / "no folder" / "x.exe").error, 0);
  EXPECT_EQ(files.Open(dir.path() / "nothing.exe", OpenMode::kRead).error, kPathNotFound);
  // Opening a folder as a file has to fail, but the test does not fix the number.
  EXPECT_NE(files.Open(dir.path() / "maps", OpenMode::kRead).error, 0);
  std::vector<std::string> names = files.List(dir.path()).names;
  // The order of a listing is not part of the check. Sorted by bytes, "Game.EXE" comes before
  // "maps", since capitals precede small letters.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Game.EXE", "maps"}));
  EXPECT_EQ(files.Remove(dir.path() / "Game.EXE"), 0);
  EXPECT_FALSE(files.HasEntry(dir.path() / "Game.EXE"));
  EXPECT_EQ(files.Remove(dir.path() / "Game.EXE"), kPathNotFound);
}

TEST(Win32FileSystem, NamesInAnyCaseLeadToTheOneFile) {
  // The file system's own case rules serve the DOS names: no listing is needed.
  TempDir dir;
  WriteBytes(dir.path() / "vandrel2.exe", {9});
  const ResolvedName resolved = ResolveDosName("VANDREL2.EXE");
  ASSERT_EQ(resolved.error, 0);
  FileSystem& files = HostFileSystem();
  EXPECT_EQ(files.Status(resolved.path).kind, EntryKind::kFile);
  // Compared as files, not as path text, because the resolved path may keep the capitals of the
  // DOS name.
  EXPECT_TRUE(files.SameFile(resolved.path, dir.path() / "vandrel2.exe"));
}

TEST(Win32FileSystem, DriveLettersAreTheMachinesDrives) {
  TempDir dir;
  WriteBytes(dir.path() / "map.exe", {7});
  FileSystem& files = HostFileSystem();
  const std::string drive = dir.path().root_name().string();  // the current drive, "C:"
  // The names below are built from a letter and a colon. A temporary folder on a network share has
  // a longer root name and stops the test here.
  ASSERT_EQ(drive.size(), 2u);
  // A name on the current drive without a backslash is in its current folder.
  const ResolvedName relative = ResolveDosName(drive + "MAP.EXE");
  ASSERT_EQ(relative.error, 0);
  EXPECT_TRUE(files.SameFile(relative.path, dir.path() / "map.exe"));
  // relative_path() drops the drive and the root backslash, so both are put back by hand to give
  // "C:\", the folder and "\map.exe".
  const ResolvedName absolute =
      ResolveDosName(drive + "\\" + dir.path().relative_path().string() + "\\map.exe");
  ASSERT_EQ(absolute.error, 0);
  EXPECT_TRUE(files.SameFile(absolute.path, dir.path() / "map.exe"));
  // Wine gives a prefix C: and Z: (the root of the Unix file system), no Q:.
  EXPECT_EQ(ResolveDosName("Z:\\").error, kBadFileName);  // a folder is no file name
  // Holds only on a machine that has no drive Q:.
  EXPECT_EQ(ResolveDosName("Q:MAP.EXE").error, kDeviceUnavailable);
}

TEST(Win32FileSystem, SameFileIsByIdentityNotByName) {
  TempDir dir;
  FileSystem& files = HostFileSystem();
  WriteBytes(dir.path() / "a.exe", {1});
  // The same contents as a.exe, so that a comparison of contents would wrongly call the two one
  // file.
  WriteBytes(dir.path() / "b.exe", {1});
  EXPECT_TRUE(files.SameFile(dir.path() / "a.exe", dir.path() / "A.EXE"));
  // No folder "maps" exists here: Windows takes "maps\.." out of a path before it looks on the
  // disk.
  EXPECT_TRUE(files.SameFile(dir.path() / "a.exe", dir.path() / "maps" / ".." / "a.exe"));
  EXPECT_FALSE(files.SameFile(dir.path() / "a.exe", dir.path() / "b.exe"));
  EXPECT_FALSE(files.SameFile(dir.path() / "a.exe", dir.path() / "none.exe"));
  // COPY has to notice that both names mean one file, although they differ as text.
  const Interpreted onto_itself = Interpret("/C COPY a.exe A.EXE");
  EXPECT_EQ(onto_itself.exit_status, 1);
  EXPECT_NE(onto_itself.messages.find("File cannot be copied onto itself"), std::string::npos);
}

TEST(Win32FileSystem, UnicodeFoldersAndNames) {
  TempDir dir;
  FileSystem& files = HostFileSystem();
  // The name mixes umlauts with Chinese characters, which no single Western code page holds, so a
  // detour through narrow ANSI strings would lose part of it.
  const fs::path folder = dir.path() / L"Spiele \u00e4\u00f6\u00fc \u6e38\u620f";
  fs::create_directory(folder);
  const fs::path game = folder / L"vandrel2.exe";
  WriteBytes(game, {4, 5, 6});
  EXPECT_EQ(files.Status(game).size, 3u);
  fs::current_path(folder);
  EXPECT_EQ(files.CurrentFolder(), folder);
  const Interpreted copied = Interpret("/C COPY vandrel2.exe copy.exe");
  EXPECT_EQ(copied.exit_status, 0) << copied.messages;
  EXPECT_EQ(ReadBytes(folder / L"copy.exe"), (std::vector<std::uint8_t>{4, 5, 6}));
  EXPECT_EQ(files.List(dir.path()).names,
            std::vector<std::string>{"Spiele \xc3\xa4\xc3\xb6\xc3\xbc \xe6\xb8\xb8\xe6\x88\x8f"});
  // Leaves the folder again, because Windows does not delete a folder that is a process's current
  // one.
  fs::current_path(dir.path());
}

// Whether a read-only file can still be opened for writing depends on who runs the test (wine
// run by root maps the attribute to permissions root ignores): the copy and the save refuse
// it by the attribute seen here.
TEST(Win32FileSystem, ReadOnlyAttributeIsSeen) {
  TempDir dir;
  FileSystem& files = HostFileSystem();
  const fs::path path = dir.path() / "locked.exe";
  WriteBytes(path, {1});
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(files.Status(path).read_only);
  // Windows refuses to delete a read-only file, so the attribute is cleared before TempDir goes
  // away.
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(Win32FileSystem, ProgramFolderHoldsThisProgram) {
  const fs::path folder = HostFileSystem().ProgramFolder();
  ASSERT_FALSE(folder.empty());
  // Ties the test to the name of its own binary: renaming marl_tests.exe means changing it here.
  EXPECT_TRUE(fs::exists(folder / "marl_tests.exe"));
}

}  // namespace
}  // namespace marl
