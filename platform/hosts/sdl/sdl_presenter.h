// What the desktop window shows: the picture with the pointer over it, at the pixel shape
// chosen (square pixels scaled by a whole number, or the 4:3 look; see picture_fit.h), put
// on the screen at most once a display refresh and only when it differs from what is there. On a
// real GPU it goes through SDL's accelerated renderer; where OpenGL is a software rasteriser, or
// there is none, it is written straight into the window surface, only the rows that changed.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/hosts/desktop/desktop_options.h"
#include "platform/hosts/desktop/four_three.h"
#include "platform/hosts/desktop/picture_fit.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace marl {

class SdlPresenter {
 public:
  SdlPresenter() = default;
  SdlPresenter(const SdlPresenter&) = delete;
  SdlPresenter& operator=(const SdlPresenter&) = delete;

  // Chooses the way onto the screen for `window`; false when there is none.
  bool Open(SDL_Window* window, Aspect aspect);
  void Close();
  bool IsOpen() const { return window_ != nullptr; }
  // "renderer <name>" or "window surface", for the diagnostics.
  const std::string& PathName() const { return path_name_; }

  // The picture as 0xAARRGGBB pixels; rows first..last changed since the last call. The
  // pixels are read when they are shown: they stay as they are until the next call.
  void SetPicture(std::span<const std::uint32_t> argb, int width, int height, int first, int last);
  // The pointer's hot spot in pixels of the 320x200 picture.
  void SetPointer(bool visible, int x, int y);
  // The window's title, put up with the next present.
  void SetTitle(std::string title);
  // The window was exposed or resized: it is painted whole at the next present.
  void Invalidate();

  // Puts the picture on the screen if something may have changed and a refresh interval has
  // passed since the last present; Show does not wait for the interval.
  void ShowIfDue();
  void Show();
  // Milliseconds until a waiting change may be shown, -1 when nothing waits.
  int MillisecondsUntilDue() const;

  // Window coordinates to pixels of the 320x200 picture (outside it in the borders).
  void ToPicture(int window_x, int window_y, int& x, int& y) const;
  // Frames put on the screen so far.
  long presents() const { return presents_; }

  // The two picture pixels a window column or row of the 4:3 look lies between.
  using Tap = ScaleTap;

 private:
  struct RendererDeleter {
    void operator()(SDL_Renderer* r) const;
  };
  struct TextureDeleter {
    void operator()(SDL_Texture* t) const;
  };

  // Rows first..last and columns left..right of the picture; none when last < first.
  struct Area {
    int first = 0;
    int last = -1;
    int left = 0;
    int right = -1;
  };

  bool OpenRenderer(std::uint32_t flags);
  void MarkRows(int first, int last);
  void Compose(int first, int last);
  void ChangedAreas(int first, int last);
  void PresentWithRenderer(Area area);
  void PresentToSurface();
  void WriteSquare(SDL_Surface* surface, Area area);
  void WriteFourThree(SDL_Surface* surface, Area area);

  SDL_Window* window_ = nullptr;
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
  std::unique_ptr<SDL_Texture, TextureDeleter> texture_;
  int texture_width_ = 0;
  std::unique_ptr<SDL_Texture, TextureDeleter> enlarged_;  // the 4:3 look's whole steps
  int enlarged_width_ = 0;
  int enlarged_height_ = 0;
  Aspect aspect_ = Aspect::kFourThree;
  std::string path_name_;

  int width_ = 0;  // of the picture
  int height_ = 0;
  std::span<const std::uint32_t> picture_;
  std::vector<std::uint32_t> composed_;  // the picture with the pointer
  std::vector<std::uint32_t> shown_;     // what is on the screen
  // The rows to compose again: the picture's changed rows and the arrow's, old and new.
  int changed_first_ = 0;
  int changed_last_ = -1;
  std::vector<Area> areas_;  // what the next present puts on the screen
  // The window's rectangles they fill: x, y, width and height.
  std::vector<std::array<int, 4>> rects_;
  std::string title_;
  std::string shown_title_;
  bool pointer_visible_ = false;
  int pointer_x_ = 0;
  int pointer_y_ = 0;

  bool picture_changed_ = true;  // since the last present
  bool shown_pointer_visible_ = false;
  int shown_pointer_x_ = 0;
  int shown_pointer_y_ = 0;
  bool pending_ = false;
  bool whole_ = true;  // the screen must be painted whole
  int surface_width_ = 0;
  int surface_height_ = 0;
  // The 4:3 look on the window surface: the taps of each window column and row of the
  // rectangle, and each picture row scaled across.
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
  std::vector<std::uint32_t> across_;  // height_ rows of the rectangle's width
  std::vector<std::uint32_t> blended_;
  std::vector<std::uint32_t> row_;  // a picture row scaled across, for the window surface
  std::vector<int> source_column_;  // the picture column of each pixel of a scaled row
  int source_width_ = 0;            // the picture width source_column_ is for
  std::chrono::steady_clock::duration interval_{};
  std::chrono::steady_clock::time_point last_present_{};
  long presents_ = 0;
};

}  // namespace marl
