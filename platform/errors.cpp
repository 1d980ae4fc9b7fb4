/*
 * Turns error numbers into messages and throws RuntimeError with a location made from a C++ source
 * position. RaiseError takes that position from its default argument, so it is the caller's line;
 * LocationOf packs it into two 16-bit halves for FormatLocation to print.
 */
#include "platform/errors.h"

#include <array>
#include <cstdio>
#include <utility>

namespace marl {
namespace {

// The size must follow the entries: too small does not compile, too large adds a pair of number 0
// with an empty message.
constexpr std::array<std::pair<int, std::string_view>, 18> kMessages = {{
    {kIllegalFunctionCall, "Illegal function call"},
    {kOutOfMemory, "Out of memory"},
    {kDeviceTimeout, "Device timeout"},
    {kDeviceFault, "Device fault"},
    {kOutOfPaper, "Out of paper"},
    {kFileNotFound, "File not found"},
    {kDeviceIoError, "Device I/O error"},
    {kDiskFull, "Disk full"},
    {kBadRecordNumber, "Bad record number"},
    {kBadFileName, "Bad file name"},
    {kTooManyFiles, "Too many files"},
    {kDeviceUnavailable, "Device unavailable"},
    {kPermissionDenied, "Permission denied"},
    {kDiskNotReady, "Disk not ready"},
    {kDiskMediaError, "Disk-media error"},
    {kAdvancedFeatureUnavailable, "Advanced feature unavailable"},
    {kPathFileAccessError, "Path/File access error"},
    {kPathNotFound, "Path not found"},
}};

// CRC-16/CCITT of the source file's base name: the same module always gets the same segment.
std::uint16_t Crc16(std::string_view text) {
  std::uint16_t crc = 0xFFFF;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    crc = static_cast<std::uint16_t>(crc ^ (c << 8));
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

}  // namespace

std::string_view ErrorMessage(int number) {
  for (const auto& [n, text] : kMessages)
    if (n == number) return text;
  return "Unprintable error";
}

ErrorLocation LocationOf(const std::source_location& where) {
  std::string_view file = where.file_name();
  // Folders are dropped at either separator, so the segment does not depend on where the sources
  // lie.
  if (auto slash = file.find_last_of("/\\"); slash != std::string_view::npos)
    file.remove_prefix(slash + 1);
  return {Crc16(file), static_cast<std::uint16_t>(where.line())};
}

std::string FormatLocation(ErrorLocation location) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(location.segment),
                static_cast<unsigned>(location.offset));
  return text;
}

void RaiseError(int number, std::source_location where) {
  throw RuntimeError{number, LocationOf(where)};
}

}  // namespace marl
