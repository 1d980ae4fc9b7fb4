#include "platform/display_pages.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/errors.h"

namespace marl {
namespace {

using Page = std::array<std::uint8_t, kPageSize>;

// No member has an initialiser of its own, so the state starts zero-filled outside the
// program image; StartPages sets it up.
struct Pages {
  ScreenMode mode;
  int draw_page;
  int display_page;
  // Rows of the picture on view not yet handed to the host: dirty_first up to dirty_end.
  int dirty_first;
  int dirty_end;
  // Each row starts on a cache line of its own (a row is five), for the vector stores.
  alignas(64) std::array<Page, kPageCount> pages;
};

constinit Pages pages{};

void MarkRows(int first, int end) {
  if (first >= end) return;
  if (pages.dirty_first >= pages.dirty_end) {
    pages.dirty_first = first;
    pages.dirty_end = end;
    return;
  }
  pages.dirty_first = std::min(pages.dirty_first, first);
  pages.dirty_end = std::max(pages.dirty_end, end);
}

}  // namespace

void StartPages() {
  pages.mode = ScreenMode::kStart;
  pages.draw_page = 0;
  pages.display_page = 0;
  pages.dirty_first = 0;
  pages.dirty_end = 0;
  for (auto& page : pages.pages) page.fill(0);
}

bool SelectPages(ScreenMode mode, int draw_page, int display_page) {
  const bool new_mode = mode != pages.mode;
  if (new_mode) {
    pages.mode = mode;
    for (auto& page : pages.pages) page.fill(0);
    MarkAllChanged();
  }
  pages.draw_page = draw_page;
  if (pages.display_page != display_page) MarkAllChanged();
  pages.display_page = display_page;
  return new_mode;
}

void LeavePages() {
  pages.mode = ScreenMode::kStart;
  pages.dirty_first = pages.dirty_end = 0;
}

ScreenMode CurrentMode() {
  return pages.mode;
}
int DrawPage() {
  return pages.draw_page;
}
int DisplayPage() {
  return pages.display_page;
}

std::span<const std::uint8_t> PagePixels(int page) {
  return pages.pages[static_cast<std::size_t>(page)];
}

std::span<std::uint8_t, kPageSize> DrawingPage() {
  return pages.pages[static_cast<std::size_t>(pages.draw_page)];
}

void MarkDrawn() {
  if (!InGraphicsMode() || pages.draw_page == pages.display_page) MarkAllChanged();
}

void MarkAllChanged() {
  MarkRows(0, kScreenHeight);
}

std::optional<ChangedRows> TakeChangedRows() {
  if (pages.dirty_first >= pages.dirty_end) return std::nullopt;
  const ChangedRows rows{pages.dirty_first, pages.dirty_end - 1};
  pages.dirty_first = pages.dirty_end = 0;
  return rows;
}

void CopyPage(int source, int destination) {
  if (source < 0 || source >= kPageCount || destination < 0 || destination >= kPageCount)
    RaiseError(kIllegalFunctionCall);
  if (source == destination) return;
  const Page& from = pages.pages[static_cast<std::size_t>(source)];
  Page& to = pages.pages[static_cast<std::size_t>(destination)];
  if (destination != pages.display_page) {
    to = from;
    return;
  }
  // Onto the page on view, row by row: rows already equal are left alone, and the rows that
  // changed are what the host is given to convert.
  int first = kScreenHeight;
  int last = -1;
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::size_t at = static_cast<std::size_t>(y * kScreenWidth);
    if (std::memcmp(&to[at], &from[at], kScreenWidth) == 0) continue;
    std::memcpy(&to[at], &from[at], kScreenWidth);
    first = std::min(first, y);
    last = y;
  }
  MarkRows(first, last + 1);
}

}  // namespace marl
