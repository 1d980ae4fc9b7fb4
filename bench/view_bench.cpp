// Costs of a redraw, of a whole editing turn and of the host's conversion of a frame, each
// as a number of page copies measured in the same run, in the processor time of the thread.
// The unit is one real copy of a 64,000-byte page into another, timed between the rounds of
// each case (see Measure) and on its own (BM_PageCopy); the earlier unit is a copy onto the
// page on view when both pages are already equal (a compare of every row that copies
// nothing), timed on its own (BM_EqualPageCopy) and given beside it for comparison. In each
// repetition a time is that of a round the rest of the machine left alone: of the rounds of
// about a millisecond, the one a tenth of the way up from the fastest (see Fastest). The
// repetitions of all cases run in a random interleaving, so that a spell of a busy machine
// falls on a few repetitions of several cases and not on all of one. A case's figure is its
// least step ("step_ns") against its least copy ("copy_ns") over its repetitions, or those of
// its one run without repetitions; the run ends by printing each figure in both units, checking
// the goals (kGoals, below), and a missed goal ends it with status 1:
//   build/release/bench/marl_bench --benchmark_report_aggregates_only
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

// The processor time of this thread in nanoseconds: a run the rest of the machine keeps
// waiting is not charged for the wait.
double CpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// A round: the steps timed together, doubled from the case's period until they take this long.
constexpr double kRoundNs = 1e6;

// Of the times of a repetition's rounds, the one a tenth of the way up from the fastest. The
// machine is shared: other programs, and other machines on the same processor, slow a round
// now and then, a compute-bound one up to twice and a copy half as much, in spells from a
// millisecond to many seconds. Every round does the same work, so the fast end of the rounds
// is the work alone; a tenth of the way up, and not the fastest, so that the figure does not
// fall with the number of rounds.
double Fastest(std::vector<double> times) {
  if (times.empty()) return 0;
  const auto at = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 10);
  std::nth_element(times.begin(), at, times.end());
  return *at;
}

double Least(const std::vector<double>& runs) {
  return *std::min_element(runs.begin(), runs.end());
}

// A case, with the least of its repetitions beside the mean and median.
#define MARL_CASE(function, name, ...) \
  BENCHMARK_CAPTURE(function, name, __VA_ARGS__)->ComputeStatistics("least", Least)

// A host that holds the left button and sweeps across the main view, each sample one row
// off the ground as it is (between a height and its neighbour of the other parity, so the
// terrain keeps its shape while every turn changes a column), and converts every frame for
// a window as the desktop does. Its step of 7 columns, prime to the view's 320, visits every
// column once in kSweepTurns turns. It counts the samples it gives, those the terrain then
// shows (read back at the next sample, or by Edited() after the last) and the new frames.
constexpr std::int64_t kSweepTurns = kScreenWidth;
class SweepHost : public HeadlessHost {
 public:
  void ReadInput() override {
    x_ = (x_ + 7) % kScreenWidth;
    const auto column = static_cast<std::size_t>(ViewLeft + x_);
    const int height = Heights[column];
    NoteEdit();
    const int target = std::clamp(height, 20, 199) ^ 1;
    last_ = Sample{column, height, target};
    ++positions;
    input_queue().AddPointer({1, 2 * x_, 199 - target});
  }
  void WaitForInput() override {}
  void Present(const Frame& frame) override {
    const FrameConverter::Rows rows = converter_.Update(frame);
    benchmark::DoNotOptimize(rows);
    if (!rows.empty()) ++new_frames;
  }
  // The samples that changed their column to their height, the last one included.
  long Edited() {
    NoteEdit();
    return edited_;
  }
  long positions = 0;   // samples given
  long new_frames = 0;  // frames that changed a row of the window's copy

 private:
  struct Sample {
    std::size_t column;
    int before;
    int target;
  };
  void NoteEdit() {
    if (last_ && Heights[last_->column] == last_->target && last_->before != last_->target)
      ++edited_;
    last_.reset();
  }
  int x_ = 0;
  std::optional<Sample> last_;
  long edited_ = 0;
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

// Runs `step` for the benchmark's iterations in rounds, each a multiple of `period` steps so
// that every round does the same work, and calls `between` with the time of each round when it
// ends, outside the benchmark's timing. Returns the time of one step by Fastest, of the rounds
// that took kRoundNs or more, or of all of them when none did (a run too short for one).
template <class Step, class Between>
double StepNs(benchmark::State& state, std::int64_t period, Step step, Between between) {
  std::vector<double> full;
  std::vector<double> shorter;
  std::int64_t round = period;
  std::int64_t left = round;
  double start = CpuNs();
  for (auto _ : state) {
    step();
    if (--left > 0) continue;
    const double took = CpuNs() - start;
    (took >= kRoundNs ? full : shorter).push_back(took / static_cast<double>(round));
    state.PauseTiming();
    between(took);
    if (took < kRoundNs) round *= 2;
    left = round;
    state.ResumeTiming();
    start = CpuNs();
  }
  if (full.empty() && shorter.empty() && left < round)
    shorter.push_back((CpuNs() - start) / static_cast<double>(round - left));
  return Fastest(full.empty() ? shorter : full);
}

// Runs `step` as StepNs does and reports the time of a step ("step_ns") and of the unit
// ("copy_ns"). After each round, page copies are timed for about as long: the case and its unit
// share the machine as it is at the moment, and the unit is the copy by Fastest of the bursts
// after the rounds whose steps are kept.
template <class Step>
void Measure(benchmark::State& state, std::int64_t period, Step step) {
  PageCopier copier;
  std::vector<double> full;     // after full rounds
  std::vector<double> shorter;  // after the others
  double guess = 0;             // the time of one copy in the last burst
  const double step_ns = StepNs(state, period, step, [&](double took) {
    // As many copies as take about as long as the round did.
    const double each = guess > 0 ? guess : took / 16;
    const auto burst = std::max<std::int64_t>(1, static_cast<std::int64_t>(took / each));
    const double start = CpuNs();
    for (std::int64_t i = 0; i < burst; ++i) copier.Copy();
    guess = (CpuNs() - start) / static_cast<double>(burst);
    (took >= kRoundNs ? full : shorter).push_back(guess);
  });
  if (!copier.Made()) state.SkipWithError("the copy was not made");
  const double unit = Fastest(full.empty() ? shorter : full);
  if (step_ns <= 0 || unit <= 0) return;  // no round ended
  state.counters["step_ns"] = step_ns;
  state.counters["copy_ns"] = unit;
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

// The unit on its own, in rounds as the cases are ("copy_ns").
void BM_PageCopy(benchmark::State& state) {
  PageCopier copier;
  const double ns = StepNs(
      state, 1, [&] { copier.Copy(); }, [](double) {});
  if (!copier.Made()) state.SkipWithError("the copy was not made");
  state.counters["copy_ns"] = ns;
  state.SetBytesProcessed(state.iterations() * kPageSize);
}
BENCHMARK(BM_PageCopy)->ComputeStatistics("least", Least);

// The earlier unit: the display's copy onto the page on view of a page equal to it.
void EqualPageCopy() {
  CopyPage(1, 0);
  benchmark::ClobberMemory();
}

// The earlier unit on its own, in rounds as the cases are ("equal_copy_ns").
void BM_EqualPageCopy(benchmark::State& state) {
  HeadlessHost host;
  InProgram(host, [&] {
    EnterEditorScreen();
    state.counters["equal_copy_ns"] = StepNs(state, 1, EqualPageCopy, [](double) {});
  });
}
BENCHMARK(BM_EqualPageCopy)->ComputeStatistics("least", Least);

void BM_DrawView(benchmark::State& state, void (*terrain)()) {
  HeadlessHost host;
  InProgram(host, [&] {
    EnterEditorScreen();
    terrain();
    std::int16_t view_left = 100;
    Measure(state, 1, [&] {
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
    Measure(state, kSweepTurns, [&] {
      WaitEvent();
      DispatchEvent();
      FlushDisplay();
    });
    const auto turns = static_cast<double>(state.iterations());
    state.counters["new_frames_per_turn"] = static_cast<double>(host.new_frames - before) / turns;
    // The stroke's own count, summed over the repetitions at the end of the run.
    state.counters["positions"] = static_cast<double>(host.positions);
    state.counters["edited"] = static_cast<double>(host.Edited());
    state.counters["pictures"] = static_cast<double>(host.new_frames - before);
  });
}
// The stroke's counts summed over the repetitions, when there are several.
double Total(const std::vector<double>& runs) {
  double total = 0;
  for (const double run : runs) total += run;
  return total;
}
MARL_CASE(BM_EditTurn, hilly, HillyTerrain)->ComputeStatistics("total", Total);
MARL_CASE(BM_EditTurn, worst_20_199, WorstTerrain)->ComputeStatistics("total", Total);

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
  Measure(state, 2, [&] {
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

// The counts of a case that drags a stroke (BM_EditTurn).
constexpr const char* kStrokeCounts[] = {"positions", "edited", "pictures"};

// The reporter the command line asks for, which also keeps each case's figures: the least of
// its repetitions, or its one run without repetitions.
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
      if (run.error_occurred) continue;
      Figure& figure = figures_[run.run_name.str()];
      if (run.run_type == Run::RT_Iteration) {
        ++figure.runs;
        figure.one_run = run.counters;
        for (const char* name : kStrokeCounts)
          if (const auto found = run.counters.find(name); found != run.counters.end())
            figure.stroke[name] += found->second.value;
      } else if (run.aggregate_name == "least") {
        figure.least = run.counters;
      } else if (run.aggregate_name == "total") {  // every repetition's, reported or not
        for (const char* name : kStrokeCounts)
          if (const auto found = run.counters.find(name); found != run.counters.end())
            figure.stroke[name] = found->second.value;
      }
    }
    shown_->ReportRuns(runs);
  }
  void Finalize() override { shown_->Finalize(); }

  // Prints each case's figure in page copies and, when the earlier unit was measured in the
  // run, in that unit beside it, with its goal if it has one, on the error stream so that a
  // JSON or CSV output stays whole; false when a goal was missed. The least step and the least
  // copy may come from different repetitions: each is the work with the machine least in the
  // way, and a repetition whose copies alone were slowed must not make the case look cheap.
  bool GoalsMet(bool judged) {
    const std::optional<double> equal_copy_ns = Value("BM_EqualPageCopy", "equal_copy_ns");
    bool met = true;
    for (const auto& figure : figures_) {
      const std::string& name = figure.first;
      const std::optional<double> step_ns = Value(name, "step_ns");
      const std::optional<double> copy_ns = Value(name, "copy_ns");
      if (!step_ns || !copy_ns) continue;
      const double page_copies = *step_ns / *copy_ns;
      std::ostream& out = GetErrorStream();
      out << name << ": " << page_copies << " page copies";
      if (equal_copy_ns) out << ", " << *step_ns / *equal_copy_ns << " equal page copies";
      for (const Goal& goal : kGoals) {
        if (goal.name != name) continue;
        const bool ok = page_copies <= goal.page_copies;
        met = met && (ok || !judged);
        out << " (goal: at most " << goal.page_copies << ")"
            << (ok       ? ""
                : judged ? "   <-- goal missed"
                         : "   (not judged)");
      }
      out << "\n";
    }
    return met;
  }

  // Prints, for each case that drags a stroke, the samples it gave over all its runs, those
  // that edited the terrain and the new frames; false when a sample did not edit, or the
  // case gave none or made no frame: its figure would not be a stroke's. With `required`,
  // also false when no case dragged one.
  bool StrokesEdited(bool required) {
    bool whole = true;
    bool any = false;
    for (const auto& [name, figure] : figures_) {
      if (figure.stroke.empty()) continue;
      any = true;
      const auto count = [&](const char* counter) {
        const auto found = figure.stroke.find(counter);
        return found == figure.stroke.end() ? 0.0 : found->second;
      };
      const auto positions = static_cast<long long>(count("positions"));
      const auto edited = static_cast<long long>(count("edited"));
      const auto pictures = static_cast<long long>(count("pictures"));
      const bool ok = positions > 0 && edited == positions && pictures > 0;
      whole = whole && ok;
      GetErrorStream() << name << ": " << positions << " positions sent, " << edited
                       << " of them edited the terrain, " << pictures << " pictures put"
                       << (ok ? "" : "   <-- not a stroke that edits at every position") << "\n";
    }
    if (required && !any) GetErrorStream() << "no case dragged a stroke\n";
    return whole && (any || !required);
  }

 private:
  struct Figure {
    int runs = 0;
    benchmark::UserCounters one_run;
    std::optional<benchmark::UserCounters> least;
    std::map<std::string, double> stroke;  // kStrokeCounts, summed over the runs
  };

  // A case's figure for a counter.
  std::optional<double> Value(const std::string& name, const std::string& counter) const {
    const auto found = figures_.find(name);
    if (found == figures_.end()) return std::nullopt;
    const Figure& figure = found->second;
    const benchmark::UserCounters* counters = figure.least       ? &*figure.least
                                              : figure.runs == 1 ? &figure.one_run
                                                                 : nullptr;
    if (!counters) return std::nullopt;
    const auto value = counters->find(counter);
    if (value == counters->end()) return std::nullopt;
    return value->second.value;
  }

  std::unique_ptr<benchmark::BenchmarkReporter> shown_;
  std::map<std::string, Figure> figures_;
};

}  // namespace
}  // namespace marl

int main(int argc, char** argv) {
  // Twenty repetitions of a tenth of a second each, in a random interleaving, unless the
  // command line says otherwise (it comes after these, so it wins): many short repetitions
  // spread over the run give every case moments when the machine is quiet. --smoke: one
  // short run of each case, the goals printed and not judged (a smoke run of a debug build
  // shows that every case runs and every stroke edits, not how fast).
  std::vector<char*> args(argv, argv + argc);
  const auto smoke_flag = std::find_if(
      args.begin(), args.end(), [](const char* arg) { return std::strcmp(arg, "--smoke") == 0; });
  const bool smoke = smoke_flag != args.end();
  if (smoke) args.erase(smoke_flag);
  static char repetitions[] = "--benchmark_repetitions=20";
  static char min_time[] = "--benchmark_min_time=0.1";
  static char interleaving[] = "--benchmark_enable_random_interleaving=true";
  static char one_repetition[] = "--benchmark_repetitions=1";
  static char short_time[] = "--benchmark_min_time=0.001";
  const auto defaults = smoke ? std::vector<char*>{one_repetition, short_time}
                              : std::vector<char*>{repetitions, min_time, interleaving};
  args.insert(args.begin() + (args.empty() ? 0 : 1), defaults.begin(), defaults.end());
  argc = static_cast<int>(args.size());
  args.push_back(nullptr);
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  marl::GoalReporter reporter(benchmark::CreateDefaultDisplayReporter());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const bool met = reporter.GoalsMet(!smoke);
  const bool edited = reporter.StrokesEdited(smoke);
  return met && edited ? 0 : 1;
}
