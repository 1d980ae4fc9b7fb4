// A key result as the keyboard poll gives it, and the editor's event code: nothing, one
// character, the byte 0 and a scan code, or (the editor's own) 255 and the mouse buttons. A
// typed 255 is a character and never equals a mouse code.
#pragma once

#include <cstdint>
#include <string>

namespace marl {

struct KeyCode {
  enum class Kind : std::uint8_t { kNone, kChar, kScan, kMouse };
  Kind kind = Kind::kNone;
  std::uint8_t code = 0;  // the character, the scan code or the buttons

  static constexpr KeyCode Char(std::uint8_t c) { return {Kind::kChar, c}; }
  static constexpr KeyCode Scan(std::uint8_t s) { return {Kind::kScan, s}; }
  static constexpr KeyCode Mouse(std::uint8_t buttons) { return {Kind::kMouse, buttons}; }

  bool empty() const { return kind == Kind::kNone; }
  bool IsChar(char c) const { return kind == Kind::kChar && code == static_cast<std::uint8_t>(c); }
  // As a string of bytes: empty, the character, "\0" and the scan code, or "\xFF" and the
  // buttons.
  std::string Bytes() const {
    switch (kind) {
      case Kind::kNone:
        return {};
      case Kind::kChar:
        return std::string(1, static_cast<char>(code));
      case Kind::kScan:
        return std::string{'\0', static_cast<char>(code)};
      case Kind::kMouse:
        return std::string{static_cast<char>(255), static_cast<char>(code)};
    }
    return {};
  }
  friend bool operator==(const KeyCode&, const KeyCode&) = default;
};

}  // namespace marl
