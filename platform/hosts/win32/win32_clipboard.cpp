#include "platform/hosts/win32/win32_clipboard.h"

#include <cstring>
#include <cwchar>
#include <utility>

#include "platform/hosts/win32/win32_text.h"

namespace marl {
namespace {

// The clipboard, open while one lives.
class OpenClipboardScope {
 public:
  explicit OpenClipboardScope(HWND window) : open_(OpenClipboard(window) != FALSE) {}
  OpenClipboardScope(const OpenClipboardScope&) = delete;
  OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
  ~OpenClipboardScope() {
    if (open_) CloseClipboard();
  }
  bool open() const { return open_; }

 private:
  bool open_;
};

// Global memory the clipboard has not taken over yet.
class GlobalBlock {
 public:
  explicit GlobalBlock(std::size_t bytes) : block_(GlobalAlloc(GMEM_MOVEABLE, bytes)) {}
  GlobalBlock(const GlobalBlock&) = delete;
  GlobalBlock& operator=(const GlobalBlock&) = delete;
  ~GlobalBlock() {
    if (block_) GlobalFree(block_);
  }
  HGLOBAL get() const { return block_; }
  HGLOBAL release() { return std::exchange(block_, nullptr); }

 private:
  HGLOBAL block_;
};

}  // namespace

bool PutWindowsClipboard(HWND window, std::string_view text) {
  // Windows' own line ends on its clipboard.
  std::wstring wide;
  for (wchar_t c : WideFromUtf8(text)) {
    if (c == L'\n') wide += L'\r';
    wide += c;
  }
  GlobalBlock block((wide.size() + 1) * sizeof(wchar_t));
  if (!block.get()) return false;
  void* memory = GlobalLock(block.get());
  if (!memory) return false;
  std::memcpy(memory, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(block.get());
  const OpenClipboardScope clipboard(window);
  if (!clipboard.open() || !EmptyClipboard()) return false;
  if (!SetClipboardData(CF_UNICODETEXT, block.get())) return false;
  block.release();  // the clipboard owns it now
  return true;
}

std::optional<std::string> ReadWindowsClipboard(HWND window) {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return std::nullopt;
  const OpenClipboardScope clipboard(window);
  if (!clipboard.open()) return std::nullopt;
  const HANDLE data = GetClipboardData(CF_UNICODETEXT);
  if (!data) return std::nullopt;
  const auto* wide = static_cast<const wchar_t*>(GlobalLock(data));
  if (!wide) return std::nullopt;
  std::string text =
      Utf8FromWide(std::wstring_view(wide, wcsnlen(wide, GlobalSize(data) / sizeof(wchar_t))));
  GlobalUnlock(data);
  return text;
}

}  // namespace marl
