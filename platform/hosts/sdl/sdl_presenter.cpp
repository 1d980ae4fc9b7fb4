/*
 * The setters only record what changed and mark a present as pending. Show does the work: it
 * composes the marked rows with the arrow into composed_, compares them with shown_, and hands the
 * areas that differ to the renderer or to the window surface. Open settles which of the two by
 * leaving renderer_ set or null, and later calls branch on that. ShowIfDue keeps presents a
 * refresh interval apart, and MillisecondsUntilDue tells a caller how long it may wait before
 * calling it. whole_ overrides the comparison and has everything painted again.
 */
#include "platform/hosts/sdl/sdl_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <utility>

#include "platform/frame.h"
#include "platform/hosts/desktop/pointer_arrow.h"
#include "platform/hosts/sdl/sdl_title.h"

namespace marl {
namespace {

constexpr int kDefaultRefreshRate = 60;

// OpenGL drawn by the processor: presenting through it costs more than the whole program.
bool SoftwareOpenGl(const SDL_RendererInfo& info) {
  // Comparing six characters lets the OpenGL ES renderers' names match as well.
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  // glGetString answers only with a current GL context, so the renderer asked about must still
  // exist when this runs.
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  // A driver that cannot be asked, or gives no name below, counts as hardware, and its renderer is
  // kept.
  if (!get_string) return false;
  const unsigned char* name = get_string(kGlRenderer);
  if (!name) return false;
  std::string lower;
  for (const unsigned char* p = name; *p; ++p) lower += static_cast<char>(std::tolower(*p));
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
    if (lower.find(software) != std::string::npos) return true;
  return false;
}

}  // namespace

void SdlPresenter::RendererDeleter::operator()(SDL_Renderer* r) const {
  SDL_DestroyRenderer(r);
}
void SdlPresenter::TextureDeleter::operator()(SDL_Texture* t) const {
  SDL_DestroyTexture(t);
}

bool SdlPresenter::OpenRenderer(std::uint32_t flags) {
  // On failure renderer_ is left null, which Show and ToPicture read as "the window surface is in
  // use".
  renderer_.reset(SDL_CreateRenderer(window_, -1, flags));
  if (!renderer_) return false;
  if (aspect_ == Aspect::kSquare) {  // SDL's letterbox; the 4:3 look places its own
    // From here on, drawing coordinates are picture pixels, which is why the square look can copy
    // to a fixed rectangle at 0,0 whatever the window's size.
    SDL_RenderSetLogicalSize(renderer_.get(), kScreenWidth, kScreenHeight);
    SDL_RenderSetIntegerScale(renderer_.get(), SDL_TRUE);
  }
  SDL_RendererInfo info;
  path_name_ = "renderer ";
  path_name_ += SDL_GetRendererInfo(renderer_.get(), &info) == 0 ? info.name : "?";
  return true;
}

bool SdlPresenter::Open(SDL_Window* window, Aspect aspect) {
  window_ = window;
  aspect_ = aspect;
  // Both start as the window's present title, so Show leaves it alone until SetTitle brings a
  // different one.
  shown_title_ = title_ = SDL_GetWindowTitle(window);
  SDL_DisplayMode mode;
  int rate = kDefaultRefreshRate;
  if (SDL_GetCurrentDisplayMode(std::max(SDL_GetWindowDisplayIndex(window), 0), &mode) == 0 &&
      mode.refresh_rate > 0)
    rate = mode.refresh_rate;
  // At 60 Hz this is about 16.7 ms. The rate is above zero here: a display that reports none keeps
  // the default.
  interval_ = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1.0 / rate));
  whole_ = true;
  pending_ = true;

  if (OpenRenderer(SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_.get(), &info) != 0 || !SoftwareOpenGl(info)) return true;
    // The renderer has to go before the window surface is asked for, since SDL does not let a
    // window use both.
    renderer_.reset();
  }
  // The window surface, written by the processor and sent to the display system as it is
  // (not through OpenGL as SDL would otherwise do).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_GetWindowSurface(window_)) {
    path_name_ = "window surface";
    return true;
  }
  if (OpenRenderer(SDL_RENDERER_SOFTWARE)) return true;
  // IsOpen tests window_, so it must not keep a window that nothing can draw to.
  window_ = nullptr;
  return false;
}

void SdlPresenter::Close() {
  // Textures go before the renderer: destroying an SDL renderer frees its textures too, and the
  // deleters would then run on freed ones.
  enlarged_.reset();
  enlarged_width_ = enlarged_height_ = 0;
  texture_.reset();
  renderer_.reset();
  window_ = nullptr;
  // An empty shown_ differs in size from any real picture, so the next Show paints whole instead
  // of comparing with a window that is gone.
  shown_.clear();
  texture_width_ = 0;
  surface_width_ = surface_height_ = 0;
}

void SdlPresenter::SetPicture(std::span<const std::uint32_t> argb, int width, int height, int first,
                              int last) {
  const bool resized = width != width_ || height != height_ || argb.size() != picture_.size();
  // The new span is taken even when no row changed, so composing later reads the caller's latest
  // buffer, not an earlier one. Only the view is kept; the pixels are not copied.
  picture_ = argb;  // read when the picture is composed
  if (resized) {
    width_ = width;
    height_ = height;
    picture_changed_ = true;
    pending_ = true;
    whole_ = true;  // a picture of another size: painted anew, at its own scale
    return;
  }
  first = std::max(first, 0);
  last = std::min(last, height - 1);
  // An empty range, first beyond last, marks nothing and causes no present.
  if (first > last) return;
  MarkRows(first, last);
  picture_changed_ = true;
  pending_ = true;
}

// One range covers all marks: rows 5..8 and then 100..110 give 5..110. The unchanged rows between
// are composed again too, but ChangedAreas drops them. Rows outside the picture are allowed here;
// Show and Compose clamp them.
void SdlPresenter::MarkRows(int first, int last) {
  changed_first_ = std::min(changed_first_, first);
  changed_last_ = std::max(changed_last_, last);
}

void SdlPresenter::SetPointer(bool visible, int x, int y) {
  // While the pointer stays hidden its moves are ignored, so they cause no presents.
  if (visible == pointer_visible_ && (!visible || (x == pointer_x_ && y == pointer_y_))) return;
  // The rows of the arrow where it was and where it goes are composed again.
  if (pointer_visible_) MarkRows(pointer_y_, pointer_y_ + kArrowHeight - 1);
  if (visible) MarkRows(y, y + kArrowHeight - 1);
  pointer_visible_ = visible;
  pointer_x_ = x;
  pointer_y_ = y;
  pending_ = true;
}

void SdlPresenter::Invalidate() {
  whole_ = true;
  pending_ = true;
}

void SdlPresenter::Compose(int first, int last) {
  // After a change of size the old rows are of no use, so everything is copied, whatever range was
  // asked for.
  if (composed_.size() != picture_.size()) {
    composed_.assign(picture_.begin(), picture_.end());
    first = 0;
    last = height_ - 1;
  }
  first = std::max(first, 0);
  last = std::min(last, height_ - 1);
  if (first > last) return;
  const auto width = static_cast<std::size_t>(width_);
  const auto at = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(first) * width);
  // Copying the picture's rows first wipes the arrow from where it was; it is then drawn at its
  // new place.
  std::copy_n(picture_.begin() + at, static_cast<std::size_t>(last - first + 1) * width,
              composed_.begin() + at);
  if (!pointer_visible_ || width_ < kScreenWidth || height_ < kScreenHeight) return;
  // The pointer's x is in 320-wide units: in a picture 640 wide, across is 2 and pointer column 10
  // fills picture columns 20 and 21. The test above guarantees that across is at least 1.
  const int across = width_ / kScreenWidth;  // picture pixels to a pointer pixel
  for (int ay = 0; ay < static_cast<int>(kArrow.size()); ++ay) {
    const int y = pointer_y_ + ay;
    // Arrow rows outside the range were not overwritten by the copy, so they still hold the arrow
    // from an earlier call.
    if (y < first || y > last) continue;
    for (int ax = 0; ax < kArrowWidth; ++ax) {
      const int x = pointer_x_ + ax;
      const char c = kArrow[static_cast<std::size_t>(ay)][ax];
      // A '.' lets the picture show through, and the parts of the arrow beyond the left or right
      // edge are cut off.
      if (x < 0 || x >= kScreenWidth || c == '.') continue;
      const std::uint32_t colour = c == 'X' ? 0xFF000000u : 0xFFFFFFFFu;
      for (int i = 0; i < across; ++i)
        composed_[static_cast<std::size_t>(y * width_ + x * across + i)] = colour;
    }
  }
}

void SdlPresenter::SetTitle(std::string title) {
  if (title == title_) return;
  title_ = std::move(title);
  pending_ = true;
}

void SdlPresenter::Show() {
  // Cleared before the early returns, so that a Show with nothing to do does not leave
  // MillisecondsUntilDue asking for another.
  pending_ = false;
  if (!window_) return;
  // Done ahead of the test for an unchanged picture: a new title alone goes up without a present.
  if (title_ != shown_title_) {
    SetWindowTitle(window_, title_);
    shown_title_ = title_;
  }
  // The pointer hidden and shown again over the same picture: nothing to do.
  if (!whole_ && !picture_changed_ && pointer_visible_ == shown_pointer_visible_ &&
      (!pointer_visible_ || (pointer_x_ == shown_pointer_x_ && pointer_y_ == shown_pointer_y_)))
    return;
  picture_changed_ = false;
  shown_pointer_visible_ = pointer_visible_;
  shown_pointer_x_ = pointer_x_;
  shown_pointer_y_ = pointer_y_;
  // Without a shown_ of the same size there is nothing to compare with, so this counts as whole
  // too.
  const bool whole = whole_ || shown_.size() != picture_.size();
  if (whole) {
    changed_first_ = 0;
    changed_last_ = height_ - 1;
  }
  Compose(changed_first_, changed_last_);
  if (whole) {
    shown_ = composed_;
    areas_.assign(1, {0, height_ - 1, 0, width_ - 1});
  } else {
    ChangedAreas(std::max(changed_first_, 0), std::min(changed_last_, height_ - 1));
  }
  // The empty range, in a form that MarkRows can widen: with 200 rows it is 200..-1, and marking
  // 5..8 then gives exactly 5..8.
  changed_first_ = height_;
  changed_last_ = -1;
  // last_present_ stays as it was, so a real change that follows need not wait out a new interval.
  if (areas_.empty()) return;  // the screen already shows it
  if (renderer_) {
    // The renderer takes one run of rows, so the areas are joined: 3..5 and 90..92 become 3..92.
    // They are in ascending order, so the last one seen ends the run.
    Area all = areas_.front();
    for (const Area& area : areas_) {
      all.last = area.last;
      all.left = std::min(all.left, area.left);
      all.right = std::max(all.right, area.right);
    }
    PresentWithRenderer(all);
  } else {
    PresentToSurface();
  }
  // Cleared after presenting, because the surface path still reads whole_ and sets it itself when
  // the surface's size has changed.
  whole_ = false;
  last_present_ = std::chrono::steady_clock::now();
  ++presents_;
}

// The runs of rows among rows first..last where the composed picture differs from what the
// screen shows, each as far across as it differs, into areas_; what the screen shows is brought
// up to date with them.
void SdlPresenter::ChangedAreas(int first, int last) {
  areas_.clear();
  const auto width = static_cast<std::size_t>(width_);
  bool in_run = false;
  for (int y = first; y <= last; ++y) {
    const std::uint32_t* now = composed_.data() + static_cast<std::size_t>(y) * width;
    std::uint32_t* was = shown_.data() + static_cast<std::size_t>(y) * width;
    if (std::memcmp(now, was, width * sizeof(std::uint32_t)) == 0) {
      in_run = false;
      continue;
    }
    // The two scans need no bounds check: the row is known to differ somewhere, so each stops at a
    // differing pixel.
    int left = 0;
    while (now[left] == was[left]) ++left;
    int right = width_ - 1;
    while (now[right] == was[right]) --right;
    // Only after both scans, which need the old pixels.
    std::memcpy(was, now, width * sizeof(std::uint32_t));
    // Neighbouring rows share an area as wide as their union. If rows 4 and 5 differ in columns
    // 10..20 and 15..40, and row 9 in 0..3, the areas are rows 4..5 with columns 10..40, and row 9
    // with columns 0..3.
    if (!in_run) areas_.push_back({y, y, left, right});
    in_run = true;
    Area& run = areas_.back();
    run.last = y;
    run.left = std::min(run.left, left);
    run.right = std::max(run.right, right);
  }
}

void SdlPresenter::ShowIfDue() {
  if (pending_ && std::chrono::steady_clock::now() - last_present_ >= interval_) Show();
}

int SdlPresenter::MillisecondsUntilDue() const {
  if (!pending_) return -1;
  const auto left = interval_ - (std::chrono::steady_clock::now() - last_present_);
  if (left <= std::chrono::steady_clock::duration::zero()) return 0;
  // Rounded up: with 3.2 ms left this gives 4. Rounding down would wake the caller early, when
  // ShowIfDue still refuses.
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

void SdlPresenter::PresentWithRenderer(Area area) {
  int first = area.first;
  int last = area.last;
  if (!texture_ || texture_width_ != width_) {
    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, width_, height_));
    texture_width_ = width_;
    // A new texture holds no picture yet, so all rows are uploaded, not just the changed ones.
    first = 0;
    last = height_ - 1;
  }
  if (texture_ && first <= last) {
    const SDL_Rect rows{0, first, width_, last - first + 1};
    SDL_UpdateTexture(texture_.get(), &rows,
                      composed_.data() + static_cast<std::size_t>(first * width_), width_ * 4);
  }
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  // The back buffer's contents are not kept from one present to the next, so the whole frame is
  // drawn each time, though only changed rows were uploaded.
  SDL_RenderClear(renderer_.get());
  if (texture_ && aspect_ == Aspect::kSquare) {
    const SDL_Rect dst{0, 0, kScreenWidth, kScreenHeight};
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &dst);
  } else if (texture_ && width_ > 0 && height_ > 0) {
    // Whole steps by nearest neighbour into a texture of their own, then that scaled
    // linearly onto the 4:3 rectangle.
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
    const PictureFit fit = FitPicture(w, h, Aspect::kFourThree, width_, height_);
    // A picture 320 wide with fit.across 3 gives a texture 960 wide. It is made again only when
    // these sizes change.
    const int ew = width_ * fit.across;
    const int eh = height_ * fit.down;
    if (!enlarged_ || ew != enlarged_width_ || eh != enlarged_height_) {
      enlarged_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_TARGET, ew, eh));
      enlarged_width_ = ew;
      enlarged_height_ = eh;
      if (enlarged_) SDL_SetTextureScaleMode(enlarged_.get(), SDL_ScaleModeLinear);
    }
    SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
    const SDL_Rect dst{fit.x, fit.y, fit.width, fit.height};
    // If the renderer cannot draw into a texture, the picture goes to the rectangle in a single
    // nearest-neighbour step.
    if (enlarged_ && SDL_SetRenderTarget(renderer_.get(), enlarged_.get()) == 0) {
      SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
      // Drawing must return to the window before the enlarged texture is copied, or it would be
      // copied onto itself.
      SDL_SetRenderTarget(renderer_.get(), nullptr);
      SDL_RenderCopy(renderer_.get(), enlarged_.get(), nullptr, &dst);
    } else {
      SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &dst);
    }
  }
  SDL_RenderPresent(renderer_.get());
}

// The changed areas written into the window surface and sent to the display in one call, or
// the window whole when it must be painted whole.
void SdlPresenter::PresentToSurface() {
  // Asked for at each present, because SDL replaces the surface when the window is resized and the
  // old pointer is then invalid.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  // A surface of another size holds none of the earlier picture, so the changed areas are replaced
  // by the whole of it.
  if (surface->w != surface_width_ || surface->h != surface_height_) {
    surface_width_ = surface->w;
    surface_height_ = surface->h;
    areas_.assign(1, {0, height_ - 1, 0, width_ - 1});
    whole_ = true;
  }
  if (whole_) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  rects_.clear();
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  for (const Area& area : areas_) {
    if (width_ <= 0 || height_ <= 0) break;  // no picture yet
    if (aspect_ == Aspect::kSquare)
      WriteSquare(surface, area);
    else
      WriteFourThree(surface, area);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  // The borders were cleared as well, and rects_ covers only the picture, so the whole window is
  // sent.
  if (whole_) {
    SDL_UpdateWindowSurface(window_);
    return;
  }
  std::vector<SDL_Rect> rects;
  for (const auto& [x, y, w, h] : rects_) rects.push_back({x, y, w, h});
  if (!rects.empty())
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

// The same picture as the renderer gives: the largest whole-number scale that fits, centred,
// each window pixel the nearest picture pixel. Only the window pixels of `area` are written;
// their rectangle goes into rects_.
void SdlPresenter::WriteSquare(SDL_Surface* surface, Area area) {
  // A 1000x700 surface gives scale 3, a row of 960 pixels, left 20 and top 50. Below 320x200 the
  // scale stays 1 and left or top turns negative: the picture is centred and its edges are cut
  // off.
  const int scale = std::max(1, std::min(surface->w / kScreenWidth, surface->h / kScreenHeight));
  const int span = kScreenWidth * scale;  // the scaled row
  const int left = (surface->w - span) / 2;
  const int top = (surface->h - kScreenHeight * scale) / 2;
  // The scaled row's pixels that show picture pixels area.left..area.right, and are visible.
  const int x0 = std::max((area.left * span + width_ - 1) / width_, -left);
  // Both bounds round up, to match the rounding down in source_column_. With a 640-wide picture on
  // a 960-pixel row, column 1 gives x0 = 1599/640 = 2 and x1 = 2559/640 = 3: pixel 2 alone shows
  // it.
  const int x1 = std::min(((area.right + 1) * span + width_ - 1) / width_, surface->w - left);
  // Also true when the scaled row skips the changed columns: at 640 onto 320, column 1 gives 1 and
  // 1.
  if (x0 >= x1) return;
  if (source_column_.size() != static_cast<std::size_t>(span) || source_width_ != width_) {
    source_column_.resize(static_cast<std::size_t>(span));
    for (int x = 0; x < span; ++x) source_column_[static_cast<std::size_t>(x)] = x * width_ / span;
    source_width_ = width_;
  }
  row_.resize(static_cast<std::size_t>(x1 - x0));
  auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
  const auto row_bytes = static_cast<std::size_t>(x1 - x0) * surface->format->BytesPerPixel;
  for (int y = area.first; y <= area.last; ++y) {
    const std::uint32_t* source = composed_.data() + static_cast<std::size_t>(y * width_);
    for (int x = x0; x < x1; ++x)
      row_[static_cast<std::size_t>(x - x0)] = source[source_column_[static_cast<std::size_t>(x)]];
    std::uint8_t* first_line = nullptr;
    for (int i = 0; i < scale; ++i) {
      const int sy = top + y * scale + i;
      // Not a break: the first lines of a scaled row may lie above the window while later ones are
      // visible.
      if (sy < 0 || sy >= surface->h) continue;
      std::uint8_t* line = pixels + static_cast<std::ptrdiff_t>(sy) * surface->pitch +
                           static_cast<std::ptrdiff_t>(left + x0) * surface->format->BytesPerPixel;
      // The other lines of a scaled row are equal, so the pixel format is converted once and the
      // bytes are copied.
      if (first_line) {
        std::memcpy(line, first_line, row_bytes);
        continue;
      }
      SDL_ConvertPixels(x1 - x0, 1, SDL_PIXELFORMAT_ARGB8888, row_.data(), (x1 - x0) * 4,
                        surface->format->format, line, surface->pitch);
      first_line = line;
    }
  }
  SDL_Rect rect{left + x0, top + area.first * scale, x1 - x0, (area.last - area.first + 1) * scale};
  // Cut at the bottom first, while y may still be negative. On a surface 150 high, y = -25 and h =
  // 200 become h = 175 here, then y = 0 and h = 150 below.
  rect.h = std::min(rect.h, surface->h - rect.y);
  if (rect.y < 0) {
    rect.h += rect.y;
    rect.y = 0;
  }
  if (rect.h > 0) rects_.push_back({rect.x, rect.y, rect.w, rect.h});
}

// The 4:3 look written by the processor, the same as the renderer gives (four_three.h). Only the
// window pixels that the changed picture pixels reach are written; their rectangle goes into
// rects_.
void SdlPresenter::WriteFourThree(SDL_Surface* surface, Area area) {
  const PictureFit fit = FitPicture(surface->w, surface->h, Aspect::kFourThree, width_, height_);
  const auto width = static_cast<std::size_t>(fit.width);
  // across_ outlives the call: rows outside the area keep their scaled pixels for later blends.
  // When its layout or the taps change, that content is void, so the area grows to the whole
  // picture.
  if (whole_ || columns_.size() != width || rows_.size() != static_cast<std::size_t>(fit.height) ||
      across_.size() != width * static_cast<std::size_t>(height_)) {
    LinearTaps(fit.width, width_, fit.across, columns_);
    LinearTaps(fit.height, height_, fit.down, rows_);
    across_.resize(width * static_cast<std::size_t>(height_));
    area = {0, height_ - 1, 0, width_ - 1};
  }
  // With weight 0 the second pixel plays no part, so a change to it does not count.
  const auto reaches = [](const Tap& tap, int first, int last) {
    return (tap.first >= first && tap.first <= last) ||
           (tap.weight != 0 && tap.second >= first && tap.second <= last);
  };
  // The rectangle's columns that the changed picture columns reach (the taps go left to right).
  int c0 = 0;
  while (c0 < fit.width && !reaches(columns_[static_cast<std::size_t>(c0)], area.left, area.right))
    ++c0;
  int c1 = fit.width;
  while (c1 > c0 && !reaches(columns_[static_cast<std::size_t>(c1 - 1)], area.left, area.right))
    --c1;
  for (int y = area.first; y <= area.last; ++y) {
    const std::uint32_t* source = composed_.data() + static_cast<std::size_t>(y * width_);
    std::uint32_t* row = across_.data() + static_cast<std::size_t>(y) * width;
    for (auto x = static_cast<std::size_t>(c0); x < static_cast<std::size_t>(c1); ++x) {
      const Tap& tap = columns_[x];
      row[x] = tap.weight == 0 ? source[tap.first]
                               : BlendArgb(source[tap.first], source[tap.second], tap.weight);
    }
  }
  // Clipping comes after across_ is filled, so its columns outside the window are current as well.
  const int x0 = std::max(c0, -fit.x);  // the visible part of those columns
  const int x1 = std::min(c1, surface->w - fit.x);
  if (x0 >= x1) return;
  blended_.resize(width);
  auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
  int top = fit.height;
  int bottom = -1;
  for (int wy = std::max(0, -fit.y); wy < fit.height && fit.y + wy < surface->h; ++wy) {
    const Tap& tap = rows_[static_cast<std::size_t>(wy)];
    // A window row is written again if either of its picture rows changed. For a tap between rows
    // 7 and 8 with only 8 changed, row 7 comes from across_ as an earlier present left it.
    if (!reaches(tap, area.first, area.last)) continue;
    const std::uint32_t* a = across_.data() + static_cast<std::size_t>(tap.first) * width;
    const std::uint32_t* line = a;
    if (tap.weight != 0) {
      const std::uint32_t* b = across_.data() + static_cast<std::size_t>(tap.second) * width;
      for (auto x = static_cast<std::size_t>(x0); x < static_cast<std::size_t>(x1); ++x)
        blended_[x] = a[x] == b[x] ? a[x] : BlendArgb(a[x], b[x], tap.weight);
      line = blended_.data();
    }
    std::uint8_t* to = pixels + static_cast<std::ptrdiff_t>(fit.y + wy) * surface->pitch +
                       static_cast<std::ptrdiff_t>(fit.x + x0) * surface->format->BytesPerPixel;
    SDL_ConvertPixels(x1 - x0, 1, SDL_PIXELFORMAT_ARGB8888, line + x0, (x1 - x0) * 4,
                      surface->format->format, to, surface->pitch);
    top = std::min(top, wy);
    bottom = wy;
  }
  // The rectangle runs from the first to the last row written; with none written, top stays below
  // bottom on the screen and nothing is added.
  if (top <= bottom) rects_.push_back({fit.x + x0, fit.y + top, x1 - x0, bottom - top + 1});
}

void SdlPresenter::ToPicture(int window_x, int window_y, int& x, int& y) const {
  if ((renderer_ && aspect_ == Aspect::kSquare) || !window_) {
    x = window_x;  // the renderer's logical size maps events already
    y = window_y;
    return;
  }
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (aspect_ == Aspect::kFourThree) {
    const PictureFit fit = FitPicture(w, h, Aspect::kFourThree);
    x = PictureColumn(fit, window_x);
    y = PictureRow(fit, window_y);
    return;
  }
  const int scale = std::max(1, std::min(w / kScreenWidth, h / kScreenHeight));
  // Plain division rounds toward zero and would put the border pixels next to the picture inside
  // it. With scale 3, -1 / 3 is 0, but this gives -1.
  const auto floor_div = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  x = floor_div(window_x - (w - kScreenWidth * scale) / 2, scale);
  y = floor_div(window_y - (h - kScreenHeight * scale) / 2, scale);
}

}  // namespace marl
