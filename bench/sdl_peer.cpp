// The yardstick for the window figures: a bare SDL2 program that shows a 320x200 texture at
// 60 frames a second with SDL's default renderer, in a window the size marledit opens.
// It draws a white row 181 like the editor's separator, so that its first frame can be seen
// in the same place. Runs until its window is closed or it is killed.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <vector>

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  int scale = 4;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
    scale = std::clamp(std::min(usable.w / 320, usable.h / 200), 1, 4);
  SDL_Window* window = SDL_CreateWindow("sdl_peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        320 * scale, 200 * scale, SDL_WINDOW_RESIZABLE);
  if (!window) return 1;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) return 1;
  SDL_RenderSetLogicalSize(renderer, 320, 200);
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
  std::vector<std::uint32_t> pixels(320 * 200, 0xFF000000u);
  std::fill_n(pixels.begin() + 181 * 320, 320, 0xFFFFFFFFu);
  const Uint32 start = SDL_GetTicks();
  for (Uint32 frame = 0;; ++frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event))
      if (event.type == SDL_QUIT) return 0;
    const auto column = static_cast<std::size_t>(frame % 320);  // something new every frame
    for (std::size_t y = 0; y < 180; ++y) pixels[y * 320 + column] ^= 0x00FFFFFFu;
    SDL_UpdateTexture(texture, nullptr, pixels.data(), 320 * 4);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    const Uint32 next = start + (frame + 1) * 1000 / 60;
    const Uint32 now = SDL_GetTicks();
    if (next > now) SDL_Delay(next - now);
  }
}
