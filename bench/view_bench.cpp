// Costs of a redraw, of a whole editing turn and of the host's conversion of a frame, each
// as a number of page copies measured in the same run, in the program's processor time. The
// unit, "page_copies", is one real copy of a 64,000-byte page into another, timed between the
// rounds of each case (see Measure) and on its own (BM_PageCopy); "equal_page_copies" is the
// earlier unit, a copy onto the page on view when both pages are already equal (a compare of
// every row that copies nothing), given beside it for comparison. Each case also reports the
// least of its repetitions ("_least"), the figure the goals (kGoals, below) are checked
// against, or its one run without repetitions; a missed goal ends the run with status 1:
//   build/release/bench/marl_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

// The program's processor time in nanoseconds: a run the rest of the machine keeps waiting is
// not charged for the wait.
double CpuNs() {
  return static_cast<double>(std::clock()) * (1e9 / CLOCKS_PER_SEC);
}

double page_copy_ns = 0;
double equal_page_copy_ns = 0;

double Least(const std::vector<double>& runs) {
  return *std::min_element(runs.begin(), runs.end());
}

// A case measured in page copies, with the least of its repetitions beside the mean and median.
#define MARL_CASE(function, name, ...) \
  BENCHMARK_CAPTURE(function, name, __VA_ARGS__)->ComputeStatistics("least", Least)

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

// The unit: one page of 64,000 bytes copied into another. The source alternates between two
// pages that differ in every byte, and both ends are made visible to the compiler as used,
// so that nothing can be left out or hoisted out of the loop.
class PageCopier {
 public:
  void Copy() {
    const std::uint8_t* from = (copies_++ & 1) ? a_.data() : b_.data();
    benchmark::DoNotOptimize(from);
    std::memcpy(to_.data(), from, kPageSize);
    benchmark::DoNotOptimize(to_.data());
    benchmark::ClobberMemory();
  }
  // Whether the page copied last is there.
  bool Made() const { return copies_ == 0 || to_[kPageSize - 1] == ((copies_ & 1) ? 2 : 1); }

 private:
  std::vector<std::uint8_t> a_ = std::vector<std::uint8_t>(kPageSize, 1);
  std::vector<std::uint8_t> b_ = std::vector<std::uint8_t>(kPageSize, 2);
  std::vector<std::uint8_t> to_ = std::vector<std::uint8_t>(kPageSize);
  std::int64_t copies_ = 0;
};

// Runs `step` for the benchmark's iterations and reports its cost in page copies. The steps go
// in rounds of about a millisecond, and after each round page copies are timed for about as
// long, outside the benchmark's own timing: the case and its unit share the machine as it is
// at the moment, so that a change in the load moves both alike. A run too short for a round
// takes the unit measured on its own; the earlier unit is always that one.
template <class Step>
void Measure(benchmark::State& state, Step step) {
  constexpr double kRoundNs = 1e6;
  PageCopier copier;
  std::int64_t n = 0;
  std::int64_t round = 1;  // steps in a round, doubled until a round takes kRoundNs
  std::int64_t left = round;
  std::int64_t copies = 0;
  double step_ns = 0;
  double copy_ns = 0;
  double start = CpuNs();
  for (auto _ : state) {
    step();
    ++n;
    if (--left > 0) continue;
    const double took = CpuNs() - start;
    step_ns += took;
    state.PauseTiming();
    // As many copies as take about as long as the round did.
    const double copy_each = copies > 0 ? copy_ns / static_cast<double>(copies) : took / 16;
    const auto burst = std::max<std::int64_t>(1, static_cast<std::int64_t>(took / copy_each));
    const double copy_start = CpuNs();
    for (std::int64_t i = 0; i < burst; ++i) copier.Copy();
    copy_ns += CpuNs() - copy_start;
    copies += burst;
    if (took < kRoundNs) round *= 2;
    left = round;
    state.ResumeTiming();
    start = CpuNs();
  }
  step_ns += CpuNs() - start;
  if (n == 0) return;
  if (!copier.Made()) state.SkipWithError("the copy was not made");
  const double each = step_ns / static_cast<double>(n);
  const double unit =
      copies > 0 && copy_ns > 0 ? copy_ns / static_cast<double>(copies) : page_copy_ns;
  if (unit > 0) state.counters["page_copies"] = each / unit;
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

// The unit on its own.
void BM_PageCopy(benchmark::State& state) {
  PageCopier copier;
  std::int64_t n = 0;
  const double start = CpuNs();
  for (auto _ : state) {
    copier.Copy();
    ++n;
  }
  if (!copier.Made()) state.SkipWithError("the copy was not made");
  // Of several repetitions the least: the copy least disturbed by the rest of the machine.
  const double ns = (CpuNs() - start) / static_cast<double>(n);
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
    const double start = CpuNs();
    for (auto _ : state) {
      CopyPage(1, 0);
      benchmark::ClobberMemory();
      ++n;
    }
    const double ns = (CpuNs() - start) / static_cast<double>(n);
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
MARL_CASE(BM_DrawView, smooth, SmoothTerrain);
MARL_CASE(BM_DrawView, hilly, HillyTerrain);
MARL_CASE(BM_DrawView, worst_20_199, WorstTerrain);
MARL_CASE(BM_DrawView, worst_0_199, Worst0Terrain);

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
MARL_CASE(BM_EditTurn, hilly, HillyTerrain);
MARL_CASE(BM_EditTurn, worst_20_199, WorstTerrain);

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
MARL_CASE(BM_ConvertFrame, square, false);
MARL_CASE(BM_ConvertFrame, four_three, true);

// The goals, in page copies, each at most.
struct Goal {
  std::string_view name;
  double page_copies;
};
constexpr Goal kGoals[] = {
    {"BM_DrawView/hilly", 5.0},
    {"BM_DrawView/worst_20_199", 8.0},
    {"BM_DrawView/worst_0_199", 9.0},
    {"BM_EditTurn/hilly", 5.5},
};

// The reporter the command line asks for, which also keeps each case's figure in page copies:
// the least of its repetitions, or its one run without repetitions.
class GoalReporter final : public benchmark::BenchmarkReporter {
 public:
  explicit GoalReporter(benchmark::BenchmarkReporter* shown) : shown_(shown) {}

  bool ReportContext(const Context& context) override {
    shown_->SetOutputStream(&GetOutputStream());
    shown_->SetErrorStream(&GetErrorStream());
    return shown_->ReportContext(context);
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const auto found = run.counters.find("page_copies");
      if (run.error_occurred || found == run.counters.end()) continue;
      Figure& figure = figures_[run.run_name.str()];
      if (run.run_type == Run::RT_Iteration) {
        ++figure.runs;
        figure.one_run = found->second.value;
      } else if (run.aggregate_name == "least") {
        figure.least = found->second.value;
      }
    }
    shown_->ReportRuns(runs);
  }
  void Finalize() override { shown_->Finalize(); }

  // Prints each goal measured beside its figure, on the error stream so that a JSON or CSV
  // output stays whole; false when one of them was missed.
  bool GoalsMet() {
    bool met = true;
    for (const Goal& goal : kGoals) {
      const auto found = figures_.find(std::string(goal.name));
      if (found == figures_.end()) continue;
      const Figure& figure = found->second;
      const std::optional<double> value = figure.least       ? figure.least
                                          : figure.runs == 1 ? std::optional(figure.one_run)
                                                             : std::nullopt;
      if (!value) continue;
      const bool ok = *value <= goal.page_copies;
      met = met && ok;
      GetErrorStream() << goal.name << ": " << *value << " page copies (goal: at most "
                       << goal.page_copies << ")" << (ok ? "" : "   <-- goal missed") << "\n";
    }
    return met;
  }

 private:
  struct Figure {
    int runs = 0;
    double one_run = 0;
    std::optional<double> least;
  };
  std::unique_ptr<benchmark::BenchmarkReporter> shown_;
  std::map<std::string, Figure> figures_;
};

}  // namespace
}  // namespace marl

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  marl::GoalReporter reporter(benchmark::CreateDefaultDisplayReporter());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.GoalsMet() ? 0 : 1;
}
