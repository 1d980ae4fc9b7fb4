/*
 * Carries a terrain in a link's text as a patch and brings it back. MakeLink compares the copy
 * with the game, builds a BPS patch and writes it in base64url beside the escaped name; ReadLink
 * undoes the text alone, and OpenLink then applies the patch to a game file. Making and opening
 * share one comparison outside the terrain block, so a link from elsewhere is held to the same
 * rule as one made here. OpenLink and MakeLink set their output only once every check has passed.
 */
#include "formats/share_link.h"

#include <algorithm>
#include <array>

#include "formats/copy_names.h"
#include "formats/crc32.h"
#include "formats/game_file.h"
#include "formats/patches.h"

namespace marl::formats {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::string_view kPatchPart = "bps1";
constexpr std::string_view kNamePart = "name";
constexpr std::string_view kHex = "0123456789ABCDEF";

// Three bytes become four characters. A short last group is filled with zero bits and gives one
// character more than it has bytes: the single byte 0x41 is written "QQ".
std::string Base64Url(ByteView bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) group = group << 8 | (k < n ? bytes[i + k] : 0u);
    for (std::size_t k = 0; k <= n; ++k) text += kAlphabet[(group >> (18 - 6 * k)) & 63];
  }
  return text;
}

bool FromBase64Url(std::string_view text, Bytes& bytes) {
  // A lone last character would hold 6 bits, too few for a byte, so no encoded text has such a
  // length.
  if (text.size() % 4 == 1) return false;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    const std::size_t value = kAlphabet.find(c);
    if (value == std::string_view::npos) return false;
    bits = bits << 6 | static_cast<std::uint32_t>(value);
    count += 6;
    // Fewer than 8 bits wait between characters. For "QQ" the second character makes 12 bits of
    // value 1040: 1040 >> 4 gives the byte 65 and four zero bits stay. "QR" would leave a 1 and is
    // refused, so a patch has only one spelling.
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<std::uint8_t>(bits >> count));
      bits &= (1u << count) - 1;
    }
  }
  return bits == 0;  // the last character's spare bits are zeros
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX escapes undone; false for a broken one.
bool Unescape(std::string_view text, std::string& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // The length is tested first, so both digits are read only when they are there.
    if (text.size() - i < 3 || HexDigit(text[i + 1]) < 0 || HexDigit(text[i + 2]) < 0) return false;
    out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
    i += 2;
  }
  return true;
}

// What a fragment holds up to where an address ends (a blank, a quote, an angle bracket, a
// control or a byte outside ASCII).
bool InAddress(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  return c > ' ' && c < 0x7F && c != '"' && c != '\'' && c != '<' && c != '>';
}

// The first byte where `a` and `b` differ outside the terrain block, or their common size.
std::size_t DiffersOutsideBlock(ByteView a, ByteView b) {
  // When one file is merely longer, the result is the shorter size, which looks like no
  // difference; callers therefore compare the sizes as well.
  const std::size_t size = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < size; ++i)
    if (a[i] != b[i] && (i < kTerrainBlockOffset || i >= kTerrainBlockEnd)) return i;
  return size;
}

}  // namespace

bool HoldsLink(std::string_view text) {
  return text.find(kLinkMark) != std::string_view::npos;
}

bool ReadLink(std::string_view text, TerrainLink& link, Problem& problem) {
  const char* refusal = nullptr;
  std::string_view fragment;
  std::string_view patch_text;
  std::string_view name_text;
  bool has_patch = false;
  bool has_name = false;
  // The mark may stand anywhere in the text, but without its '#' the link must come first, after
  // blanks at most. Either way the fragment begins with "bps1=", so the loop below meets a patch
  // part first and only the name needs a test for being absent.
  if (const std::size_t mark = text.find(kLinkMark); mark != std::string_view::npos) {
    fragment = text.substr(mark + 1);
  } else if (const std::size_t start = text.find_first_not_of(" \t\r\n");
             start != std::string_view::npos && text.substr(start, 5) == kLinkMark.substr(1)) {
    fragment = text.substr(start);
  } else {
    refusal = "This is no terrain's link: it holds no #bps1=";
  }
  fragment = fragment.substr(
      0, static_cast<std::size_t>(std::find_if_not(fragment.begin(), fragment.end(), InAddress) -
                                  fragment.begin()));
  // The '#' is already dropped but counts towards the limit, so 8191 characters here are the most
  // allowed.
  if (fragment.size() >= kMostLinkFragment)
    refusal = "This link is longer than a terrain's link may be (8192 characters)";
  while (refusal == nullptr && !fragment.empty()) {
    const std::size_t amp = fragment.find('&');
    const std::string_view part = fragment.substr(0, amp);
    fragment = amp == std::string_view::npos ? std::string_view() : fragment.substr(amp + 1);
    const std::size_t equals = part.find('=');
    const std::string_view key = part.substr(0, equals);
    // Without a '=', equals + 1 wraps to 0 and the value is the whole part; the test below refuses
    // such a part.
    const std::string_view value = part.substr(std::min(part.size(), equals + 1));
    const bool is_patch = key == kPatchPart;
    bool& seen = is_patch ? has_patch : has_name;
    if ((!is_patch && key != kNamePart) || equals == std::string_view::npos || seen)
      refusal = "This link has a part that is no terrain link's, or one twice";
    seen = true;
    (is_patch ? patch_text : name_text) = value;
  }
  link.name.clear();
  link.patch.clear();
  // The first refusal stands, and each step runs only when those before it passed. The stem is
  // checked after unescaping, so an escape cannot bring in a character the stem rule forbids. An
  // empty patch decodes without error and needs its own test.
  if (refusal != nullptr) {
  } else if (!has_name) {
    refusal = "This link names no copy (no name=)";
  } else if (!Unescape(name_text, link.name) || !IsCopyStem(link.name)) {
    refusal = "This link's name is not a copy's DOS name";
  } else if (!FromBase64Url(patch_text, link.patch) || link.patch.empty()) {
    refusal = "This link's patch is not in base64url";
  }
  if (refusal == nullptr) return true;
  problem = {refusal};
  return false;
}

bool OpenLink(const TerrainLink& link, ByteView game, Bytes& copy, Problem& problem) {
  // The patch's own checksum comes first: a damaged patch could otherwise be reported as made for
  // another game file.
  const auto source = BpsSourceCrc(link.patch);
  if (!source) {
    problem = {"This link is damaged or cut short: its patch does not check"};
    return false;
  }
  if (*source != Crc32(game)) {
    problem = {"This link was made for another " + std::string(kGameFile)};
    return false;
  }
  Bytes made;
  if (!ApplyBps(link.patch, game, made, problem)) {
    problem.message = "This link's patch " + problem.message;
    return false;
  }
  // A patch can be whole and fit this game file yet change other bytes, so the result itself is
  // compared.
  if (const std::size_t at = DiffersOutsideBlock(made, game);
      made.size() != game.size() || at < game.size()) {
    problem = {"This link changes the game outside its terrain, at byte " + std::to_string(at)};
    return false;
  }
  copy = std::move(made);
  return true;
}

bool MakeLink(ByteView game, ByteView copy, std::string_view name, std::string& fragment,
              Problem& problem) {
  const std::size_t at = DiffersOutsideBlock(game, copy);
  if (copy.size() != game.size() || at < game.size()) {
    problem = {"differs from the game file outside its terrain, at byte " + std::to_string(at) +
               ": a link carries a terrain alone"};
    return false;
  }
  if (!IsCopyStem(name)) {
    problem = {"has no DOS name to give the link"};
    return false;
  }
  const Bytes patch = MakeBps(game, copy);
  // 6000 bytes make 8000 characters of base64url; with "#bps1=" and "&name=" that is 8012, which
  // leaves 180 of the 8192 for the name, or 60 escaped characters.
  if (patch.size() > kMostLinkPatch) {  // no terrain's changes come near it
    problem = {"makes a patch longer than a link holds"};
    return false;
  }
  fragment = std::string(kLinkMark) + Base64Url(patch) + "&" + std::string(kNamePart) + "=";
  // Small letters, digits, '_' and '-' stand as they are; the rest, capitals included, is escaped,
  // so 'A' becomes %41 and '&' could never split the name.
  for (const char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
      fragment += c;
    } else {
      fragment += '%';
      // Where char is signed, a byte above 0x7F would be a negative index without the cast.
      fragment += kHex[static_cast<unsigned char>(c) >> 4];
      fragment += kHex[static_cast<unsigned char>(c) & 15];
    }
  }
  return true;
}

}  // namespace marl::formats
