// Costs of a redraw, of a whole editing turn and of the host's conversion of a frame, each
// as a number of page copies measured in the same run. The unit, "page_copies", is one real
// copy of a 64,000-byte page into another; "equal_page_copies" is the earlier unit, a copy
// onto the page on view when both pages are already equal (a compare of every row that
// copies nothing), given beside it for comparison; with repetitions each unit is the least
// of its repetitions. Take the medians of a few runs:
//   build/release/bench/marl_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

#include "editor/main_loop.h"
#include "editor/state.h"
#include "editor/view.h"
#include "mouse/mouse.h"
#include "platform/display.h"
#include "platform/display_pages.h"
#include "platform/hosts/desktop/argb_frame.h"
#include "platform/hosts/desktop/four_three.h"
#include "platform/hosts/desktop/picture_fit.h"
#include "platform/hosts/headless/headless_host.h"
#include "platform/program.h"
#include "platform/text_screen.h"
#include "tools/sample_terrain.h"

namespace marl {
namespace {

using Clock = std::chrono::steady_clock;

double page_copy_ns = 0;
double equal_page_copy_ns = 0;

// A host that holds the left button and sweeps across the main view, each sample one row
// off the ground as it is (between a height and its neighbour of the other parity, so the
// terrain keeps its shape while every turn changes a column), and converts every frame for
// a window as the desktop does.
class SweepHost : public HeadlessHost {
 public:
  void ReadInput() override {
    x_ = (x_ + 7) % 320;
    const int height = Heights[static_cast<std::size_t>(ViewLeft + x_)];
    input_queue().AddPointer({1, 2 * x_, 199 - (std::clamp(height, 20, 199) ^ 1)});
  }
  void WaitForInput() override {}
  void Present(const Frame& frame) override {
    const FrameConverter::Rows rows = converter_.Update(frame);
    benchmark::DoNotOptimize(rows);
    if (!rows.empty()) ++new_frames;
  }
  long new_frames = 0;  // frames that changed a row of the window's copy

 private:
  int x_ = 0;
  FrameConverter converter_;
};

void InProgram(Host& host, const std::function<void()>& body) {
  RunProgram(host, body);
}

void EnterEditorScreen() {
  SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0);
  ClearScreen();
  MouseReset();
  MouseShow();
}

// Runs `step` for the benchmark's iterations and reports its cost in page copies.
template <class Step>
void Measure(benchmark::State& state, Step step) {
  std::int64_t n = 0;
  const auto start = Clock::now();
  for (auto _ : state) {
    step();
    ++n;
  }
  const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  if (n == 0) return;
  const double each = ns / static_cast<double>(n);
  if (page_copy_ns > 0) state.counters["page_copies"] = each / page_copy_ns;
  if (equal_page_copy_ns > 0) state.counters["equal_page_copies"] = each / equal_page_copy_ns;
}

void HillyTerrain() {
  const auto sample = SampleTerrain();
  std::copy(sample.begin(), sample.end(), Heights.begin());
}

// Gentle slopes: at most one row between neighbours.
void SmoothTerrain() {
  for (std::size_t i = 0; i < Heights.size(); ++i)
    Heights[i] = static_cast<std::int16_t>(110 + (i / 40 % 2 ? 40 - i % 40 : i % 40));
}

void WorstTerrain() {
  for (std::size_t i = 0; i < Heights.size(); ++i) Heights[i] = (i % 2) ? 199 : 20;
}

void Worst0Terrain() {
  for (std::size_t i = 0; i < Heights.size(); ++i) Heights[i] = (i % 2) ? 199 : 0;
}

// The unit: one page of 64,000 bytes copied into another. The source alternates between two
// pages that differ in every byte, and both ends are made visible to the compiler as used,
// so that nothing can be left out or hoisted out of the loop.
void BM_PageCopy(benchmark::State& state) {
  std::vector<std::uint8_t> a(kPageSize, 1);
  std::vector<std::uint8_t> b(kPageSize, 2);
  std::vector<std::uint8_t> to(kPageSize);
  std::int64_t n = 0;
  const auto start = Clock::now();
  for (auto _ : state) {
    const std::uint8_t* from = (n & 1) ? a.data() : b.data();
    benchmark::DoNotOptimize(from);
    std::memcpy(to.data(), from, kPageSize);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    ++n;
  }
  if (to[kPageSize - 1] != ((n & 1) ? 2 : 1)) state.SkipWithError("the copy was not made");
  // Of several repetitions the least: the copy least disturbed by the rest of the machine.
  const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                    static_cast<double>(n);
  page_copy_ns = page_copy_ns > 0 ? std::min(page_copy_ns, ns) : ns;
  state.counters["page_copies"] = 1.0;
  state.SetBytesProcessed(n * kPageSize);
}
BENCHMARK(BM_PageCopy);

// The earlier unit: the display's copy onto the page on view of a page equal to it.
void BM_EqualPageCopy(benchmark::State& state) {
  HeadlessHost host;
  InProgram(host, [&] {
    EnterEditorScreen();
    std::int64_t n = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
      CopyPage(1, 0);
      benchmark::ClobberMemory();
      ++n;
    }
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                      static_cast<double>(n);
    equal_page_copy_ns = equal_page_copy_ns > 0 ? std::min(equal_page_copy_ns, ns) : ns;
    state.counters["equal_page_copies"] = 1.0;
  });
}
BENCHMARK(BM_EqualPageCopy);

void BM_DrawView(benchmark::State& state, void (*terrain)()) {
  HeadlessHost host;
  InProgram(host, [&] {
    EnterEditorScreen();
    terrain();
    std::int16_t view_left = 100;
    Measure(state, [&] {
      DrawView(view_left);
      benchmark::ClobberMemory();
    });
  });
}
BENCHMARK_CAPTURE(BM_DrawView, smooth, SmoothTerrain);
BENCHMARK_CAPTURE(BM_DrawView, hilly, HillyTerrain);
BENCHMARK_CAPTURE(BM_DrawView, worst_20_199, WorstTerrain);
BENCHMARK_CAPTURE(BM_DrawView, worst_0_199, Worst0Terrain);

// One turn: a pointer sample through the edit and the redraw to the frame handed over.
void BM_EditTurn(benchmark::State& state, void (*terrain)()) {
  SweepHost host;
  InProgram(host, [&] {
    EnterEditorScreen();
    terrain();
    ViewLeft = 100;
    const long before = host.new_frames;
    Measure(state, [&] {
      WaitEvent();
      DispatchEvent();
      FlushDisplay();
    });
    state.counters["new_frames_per_turn"] =
        static_cast<double>(host.new_frames - before) / static_cast<double>(state.iterations());
  });
}
BENCHMARK_CAPTURE(BM_EditTurn, hilly, HillyTerrain);
BENCHMARK_CAPTURE(BM_EditTurn, worst_20_199, WorstTerrain);

// The host's conversion of a whole new frame for the window: the colour indices to the
// window's 0xAARRGGBB pixels (all the square look needs of the processor), and for the 4:3
// look also scaled onto the 1280x960 rectangle, as the window surface and the Win32 window
// do. Two pictures that differ in every pixel take turns, so that every row is new.
void BM_ConvertFrame(benchmark::State& state, bool four_three) {
  std::vector<std::uint8_t> a(kPageSize);
  std::vector<std::uint8_t> b(kPageSize);
  for (std::size_t i = 0; i < a.size(); ++i) {
    a[i] = static_cast<std::uint8_t>(i * 7 % 16);
    b[i] = static_cast<std::uint8_t>((i * 7 + 5) % 16);
  }
  const PictureFit fit = FitPicture(1280, 960, Aspect::kFourThree);
  std::vector<std::uint32_t> window(static_cast<std::size_t>(fit.width * fit.height));
  FrameConverter converter;
  FourThreeScale scale;
  bool which = false;
  Measure(state, [&] {
    which = !which;
    const Frame frame{kScreenWidth, kScreenHeight, which ? a : b};
    const FrameConverter::Rows rows = converter.Update(frame);
    if (four_three)
      benchmark::DoNotOptimize(scale.Scale(converter.Pixels().data(), kScreenWidth, kScreenHeight,
                                           rows.first, rows.last, 0, kScreenWidth - 1, fit,
                                           window.data(), static_cast<std::size_t>(fit.width)));
    benchmark::DoNotOptimize(rows);
    benchmark::ClobberMemory();
  });
}
BENCHMARK_CAPTURE(BM_ConvertFrame, square, false);
BENCHMARK_CAPTURE(BM_ConvertFrame, four_three, true);

}  // namespace
}  // namespace marl

BENCHMARK_MAIN();
