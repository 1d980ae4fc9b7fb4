#include "platform/program.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/display.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "tests/testing.h"

namespace marl {
namespace {

void FailWithFileNotFound() {
  RaiseError(kFileNotFound);
}

TEST(FatalErrorReport, ExactBytesWhenRedirected) {
  for (int redirected = 1; redirected <= 3; ++redirected) {
    HeadlessHost host;
    host.stdin_redirected = redirected & 1;
    host.stdout_redirected = redirected & 2;
    host.Key('x');
    const int status = testing::Run(host, FailWithFileNotFound);
    EXPECT_EQ(status, kFileNotFound);
    EXPECT_TRUE(std::regex_match(
        host.stdout_text,
        std::regex("\r\nFile not found in module MARLEDIT at address [0-9A-F]{4}:[0-9A-F]{4}\r\n")))
        << host.stdout_text;
    EXPECT_FALSE(host.ScriptDone()) << "no key is awaited";
  }
}

TEST(FatalErrorReport, WaitsForAKeyWhenNothingIsRedirected) {
  HeadlessHost host;
  host.Key('a').Key('b');
  const int status = testing::Run(host, [] {
    SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0);
    RaiseError(kDiskFull);
  });
  EXPECT_EQ(status, kDiskFull);
  EXPECT_TRUE(std::regex_match(
      host.stdout_text,
      std::regex("\r\nDisk full in module MARLEDIT at address [0-9A-F]{4}:[0-9A-F]{4}\r\n"
                 "\r\nHit any key to return to system\r\n")))
      << host.stdout_text;
  EXPECT_TRUE(host.ScriptDone());  // keys typed ahead were discarded, then one awaited
  EXPECT_EQ(host.display_restored, 1);
  // The report was written over the graphics.
  bool text_on_screen = false;
  for (int row = 1; row <= 25; ++row)
    if (testing::RowText(0, row).rfind("Disk full in module MARLEDIT", 0) == 0)
      text_on_screen = true;
  EXPECT_TRUE(text_on_screen);
}

TEST(FatalErrorReport, LocationNamesTheCallSiteTheSameEveryRun) {
  auto location = [](void (*body)()) {
    HeadlessHost host;
    host.stdout_redirected = true;
    testing::Run(host, body);
    return host.stdout_text.substr(host.stdout_text.size() - 11, 9);
  };
  const std::string first = location(FailWithFileNotFound);
  EXPECT_EQ(first, location(FailWithFileNotFound));
  EXPECT_NE(first, location([] { RaiseError(kFileNotFound); }));
}

TEST(FatalErrorReport, MessagesOfTheTable) {
  EXPECT_EQ(ErrorMessage(5), "Illegal function call");
  EXPECT_EQ(ErrorMessage(64), "Bad file name");
  EXPECT_EQ(ErrorMessage(75), "Path/File access error");
  EXPECT_EQ(ErrorMessage(76), "Path not found");
}

TEST(EndProgram, NormalEndIsStatusZeroAndRestoresTheDisplay) {
  HeadlessHost host;
  const int status = testing::Run(host, [] { SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(host.display_opened, 1);
  EXPECT_EQ(host.display_restored, 1);
  EXPECT_EQ(host.stdout_text, "");
}

TEST(PollKey, KeyResults) {
  HeadlessHost host;
  host.Key('a').Scan(kScanF2).Key(0xFD).Key(27);
  std::vector<std::string> keys;
  testing::Run(host, [&] {
    for (int i = 0; i < 4; ++i) keys.push_back(PollKey());
    keys.push_back(PollKey());
  });
  EXPECT_EQ(keys, (std::vector<std::string>{"a", std::string{'\0', 60}, "", "\x1b", ""}));
}

TEST(PollKey, RedirectedInputGivesBytesAndItsEndEndsTheProgram) {
  HeadlessHost host;
  host.stdin_redirected = true;
  host.stdin_bytes = {'q', 0};
  std::vector<std::string> keys;
  const int status = testing::Run(host, [&] {
    for (;;) keys.push_back(PollKey());
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(keys, (std::vector<std::string>{"q", std::string(1, '\0')}));
}

}  // namespace
}  // namespace marl
