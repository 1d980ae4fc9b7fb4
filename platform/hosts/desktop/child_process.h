// A program started directly (no shell) together with all it starts, its standard output and
// standard error handed over as they come. The POSIX hosts run it in a process group of its
// own (posix/child_process.cpp), the Win32 host in a job object (win32/win32_spawn.cpp).
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace marl {

// The longest the runner goes without asking the watch, and the longest output waits
// before it is handed over.
inline constexpr auto kChildTick = std::chrono::milliseconds(16);
// After the program's own process ends, how long output still arriving is read.
inline constexpr auto kChildDrain = std::chrono::seconds(1);
// After Ctrl-Break asks the program to stop, how long it has before it is ended.
inline constexpr auto kChildBreakGrace = std::chrono::seconds(1);
// At most this much output is held before it is handed over.
inline constexpr std::size_t kChildOutputBuffer = std::size_t{1} << 20;

using ChildOutput = std::function<void(std::string_view)>;
// Asked at least every kChildTick while the program runs: a reason to stop it, or kNone.
using ChildWatch = std::function<CommandStop()>;

// Runs the call's program with its arguments and standard input from the null device, and
// returns when its process ends. A close from `watch` kills it and all it started
// at once; a break asks it to stop, as Ctrl-Break does under DOS (SIGINT to its process
// group; on Windows the job is ended), and kills it after kChildBreakGrace if it is still
// there. Whatever it leaves behind when it ends or is stopped is ended too (on POSIX its
// group, and, this process being the subreaper of what it starts, every descendant that left
// the group; on Windows its job).
CommandResult RunChild(const ProgramCall& call, const ChildOutput& output, const ChildWatch& watch);

// What a window's input says at a turn of a running program: a close stops it, and a
// Ctrl-Break typed ahead asks it to (the other keys wait); the buttons do nothing meanwhile,
// so the pointer states that came are dropped.
inline CommandStop WatchInput(InputQueue& input, bool closed) {
  input.DropPointers();
  if (closed) return CommandStop::kClose;
  return input.TakeBreak() ? CommandStop::kBreak : CommandStop::kNone;
}

// Kills the program running now and all it started, if one runs; safe in a signal handler.
// An exit of this process while one runs does it too.
void KillRunningChild();

}  // namespace marl
