// How fast each edition starts: its headless twin until it answers its first command, and its desktop
// program until its window is mapped on the X display. Each iteration starts a fresh process; the time
// runs from the start of the process to the answer (or the window) and the ending of the process is not
// timed. The programs are found beside this one: the twins in ../libexec/vantrel, the desktop programs in
// ../bin. The desktop benchmarks need an X display (make startup-bench runs them under xvfb-run); without
// one they are skipped with that reason.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>

#include <benchmark/benchmark.h>

#include "suite/editions/editions.h"
#include "suite/system/process.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(20);

std::filesystem::path Here() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// The twin answers "controls" once its loop runs; the command is written at once, so the answer comes
// as soon as the program is ready to take it.
void TwinFirstAnswer(benchmark::State& state, const std::string& program) {
  for (auto _ : state) {
    const auto start = Clock::now();
    auto started = suite::Process::start(program);
    if (auto* cause = std::get_if<std::string>(&started)) {
      state.SkipWithError(cause->c_str());
      return;
    }
    auto& twin = std::get<suite::Process>(started);
    twin.write("controls\n", start + kPatience);
    std::string line;
    bool answered = false;
    while (!answered && twin.readLine(line, start + kPatience) == suite::Process::ReadStatus::Line) {
      answered = line.find("\"reply\":\"controls\"") != std::string::npos;
    }
    const auto answeredAt = Clock::now();
    twin.closeInput();
    twin.wait(Clock::now() + kPatience);
    if (!answered) {
      state.SkipWithError("the twin did not answer");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(answeredAt - start).count());
  }
}

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

// The first window mapped on the screen after the program starts is its main window: with no window
// manager, a top-level window is mapped as a child of the root, which reports it to us.
void DesktopWindowShown(benchmark::State& state, const std::string& program) {
  const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) {
    state.SkipWithError("no X display (run under xvfb-run)");
    return;
  }
  XSelectInput(display.get(), DefaultRootWindow(display.get()), SubstructureNotifyMask);
  XSync(display.get(), True);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  for (auto _ : state) {
    const auto start = Clock::now();
    auto started = suite::Process::start(program);
    if (auto* cause = std::get_if<std::string>(&started)) {
      state.SkipWithError(cause->c_str());
      return;
    }
    auto& desktop = std::get<suite::Process>(started);
    bool shown = false;
    while (!shown && Clock::now() < start + kPatience) {
      if (XPending(display.get()) == 0) {
        pollfd ready{ConnectionNumber(display.get()), POLLIN, 0};
        poll(&ready, 1, 100);
        continue;
      }
      XEvent event;
      XNextEvent(display.get(), &event);
      shown = event.type == MapNotify;
    }
    const auto shownAt = Clock::now();
    kill(desktop.pid(), SIGTERM);
    desktop.wait(Clock::now() + kPatience);
    // Whatever the closing window reported belongs to this iteration, not the next.
    XSync(display.get(), True);
    if (!shown) {
      state.SkipWithError("no window was shown");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(shownAt - start).count());
  }
}

void RegisterAll() {
  const auto here = Here();
  for (const auto& edition : suite::editions()) {
    const std::string name(edition.name);
    const auto twin = here / "../libexec/vantrel" / name;
    if (std::filesystem::exists(twin)) {
      benchmark::RegisterBenchmark(("TwinFirstAnswer/" + name).c_str(), TwinFirstAnswer, twin.string())
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(20);
    }
    const auto desktop = here / "../bin" / name;
    if (std::filesystem::exists(desktop)) {
      benchmark::RegisterBenchmark(("DesktopWindowShown/" + name).c_str(), DesktopWindowShown,
                                   desktop.string())
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(10);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
