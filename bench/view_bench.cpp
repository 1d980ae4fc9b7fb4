// Costs of a redraw and of a whole editing turn, each as a number of page copies measured
// in the same run (the "page_copies" counter). Goals: a redraw of the hilly sample within 3,
// of the two worst cases (neighbours alternating 20/199 and 0/199) within 6; an editing turn
// on the hilly sample within 4. Take the medians of a few runs:
//   build/release/bench/marl_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "editor/main_loop.h"
#include "editor/state.h"
#include "editor/view.h"
#include "mouse/mouse.h"
#include "platform/display.h"
#include "platform/hosts/desktop/argb_frame.h"
#include "platform/hosts/headless/headless_host.h"
#include "platform/program.h"
#include "tools/sample_terrain.h"

namespace marl {
namespace {

using Clock = std::chrono::steady_clock;

double page_copy_ns = 0;

// A host that holds the left button and sweeps across the main view, each sample on the
// ground as it is (so the terrain keeps its shape), and converts every frame for a window
// as the desktop does.
class SweepHost : public HeadlessHost {
 public:
  std::optional<KeyResult> TakeKey() override { return std::nullopt; }
  void WaitForInput() override {}
  PointerState TakePointer() override {
    x_ = (x_ + 7) % 320;
    const int height = Heights[static_cast<std::size_t>(ViewLeft + x_)];
    return {1, 2 * x_, 199 - std::clamp(height, 20, 199)};
  }
  void Present(const Frame& frame) override {
    benchmark::DoNotOptimize(converter_.Update(frame));
    ++frames;
  }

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
  if (page_copy_ns > 0 && n > 0)
    state.counters["page_copies"] = ns / static_cast<double>(n) / page_copy_ns;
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

void BM_PageCopy(benchmark::State& state) {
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
    page_copy_ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                   static_cast<double>(n);
    state.counters["page_copies"] = 1.0;
  });
}
BENCHMARK(BM_PageCopy);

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
    Measure(state, [&] {
      WaitEvent();
      DispatchEvent();
      FlushDisplay();
    });
  });
}
BENCHMARK_CAPTURE(BM_EditTurn, hilly, HillyTerrain);
BENCHMARK_CAPTURE(BM_EditTurn, worst_20_199, WorstTerrain);

}  // namespace
}  // namespace marl

BENCHMARK_MAIN();
