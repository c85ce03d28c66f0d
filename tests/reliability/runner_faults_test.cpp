// The runner as a hostile user drives it: each attempt of the second round of trying to break it (stand-in
// twins, crafted files, odd export targets, signals), with the status it must end with, the line it must
// give, and what must hold after it: no file destroyed, nothing left running.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "suite/cli/command_line.h"
#include "suite/cli/standard_output.h"
#include "suite/export/bench_json.h"
#include "suite/run/bench.h"
#include "tests/support/fake_twins.h"
#include "tests/support/vantrel_run.h"

namespace suite {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::Behaviour;
using testing::FakeTwinDir;

// The first field doubles as the file name of the fake twin a scene puts in its folder and as the
// row name that reports and warnings print, so the expected texts below depend on it.
const Edition kOop{"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds};
const Edition kPlain{"ostra-plain", "ostra", "plain", ReportFormat::MinutesSeconds};
// Small enough for a fake twin's instant answer: a run's phases may not add up to more than its wall time.
const std::string kReport = testing::ostraReport("00:00:015", "00:00:005", "00:00:005", "00:00:005");

// Reads the bytes unchanged, line ends included. A file that cannot be opened gives an empty
// string rather than an error, which is what an attempt with a closed output gets for its standard
// output.
std::string contentOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts line ends, not lines of text, so a count of 1 also demands that the single line is
// finished by a newline.
std::size_t lineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Signal 0 delivers nothing and only asks whether the pid exists. A killed process keeps its pid
// until it is reaped, so the answer is polled, 200 times 10 ms apart, about two seconds in all,
// before the process counts as still running.
bool isGone(pid_t pid) {
  for (int i = 0; i < 200; ++i) {
    if (::kill(pid, 0) != 0) {
      return true;
    }
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// Ten rounds of `rows`, each row's destruction taking what `destruction` gives for its row and round, the
// other phases steady; a row in `failedRows` failed every run.
BenchResult benchOf(std::vector<Edition> rows,
                    const std::function<std::uint64_t(std::size_t, std::size_t)>& destruction,
                    std::vector<std::size_t> failedRows = {}) {
  BenchResult result;
  for (auto& edition : rows) {
    // The row's index here is what each run's `row` refers to below, so the order of `rows` must
    // be kept.
    result.settings.rows.push_back(benchRow(std::move(edition)));
  }
  result.settings.runs = 10;
  result.rounds = 10;
  // Runs are stored round by round, with each row once in a round, so ten rounds of two rows give
  // twenty records.
  for (std::size_t round = 0; round < 10; ++round) {
    for (std::size_t e = 0; e < result.settings.rows.size(); ++e) {
      RunRecord run;
      run.row = e;
      run.round = round;
      const auto released = destruction(e, round);
      // The first value is the sum of the other three: with 10 ms released in round 2 it is 112 =
      // 52 + 10 + 50. The `round % 3` gives the steady phases a small spread that is the same for
      // every row and file.
      run.phases = {100 + released + round % 3, 50 + round % 3, released, 50};
      // The wall time grows with the destruction so that it stays above the phases' sum: 10 ms
      // released gives 0.21 s against at most 112 ms of phases.
      run.wallSeconds = 0.2 + static_cast<double>(released) / 1000;
      run.cpuSeconds = run.wallSeconds;
      run.peakResidentKiB = 13000;
      run.exitCode = 0;
      // A failed run keeps its phases and its exit code of 0; the error text alone marks it.
      if (std::ranges::find(failedRows, e) != failedRows.end()) {
        run.error = "killed by signal 11";
      }
      result.runs.push_back(run);
    }
  }
  return result;
}

// What an attempt left to judge. The initial -1 is also what `runApart` gives for a process it had
// to kill, and no attempt expects it.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// How an attempt run apart, in a process of its own, is fed and disturbed.
struct Apart {
  std::string input = {};          // a file for standard input; none when empty
  bool closedOutput = false;       // standard output a pipe whose reader has gone, SIGPIPE ignored
  std::string waitFor = {};        // the signals wait until this file is there
  std::vector<int> signals = {};   // sent in turn, 200 ms apart
  // Counted from the start of the process, so it covers the wait for the file, the signals and the
  // run itself.
  std::chrono::seconds limit{30};  // then it is killed and the attempt fails
};

// The folder of one attempt: its fake twins and crafted files.
class Scene {
 public:
  std::string path(const std::string& name) const { return (dir_.path() / name).string(); }
  const std::string& twins() const { return folder_; }

  // The temporary stream is destroyed at the end of its statement, which flushes and closes the
  // file before its path is handed on to a command that reads it.
  std::string file(const std::string& name, const std::string& content) const {
    std::ofstream(path(name), std::ios::binary) << content;
    return path(name);
  }
  // Writes the result in the same JSON form the runner exports, so `compare`, `report` and
  // `--baseline` can read it without any run having taken place.
  std::string bench(const std::string& name, const BenchResult& result) const {
    return file(name, benchJson(result, {}).dump());
  }
  void twin(const std::string& name, const Behaviour& behaviour) { dir_.add(name, behaviour); }
  void script(const std::string& name, const std::string& body) { dir_.addScript(name, body); }
  // An edition file of an edition of the user's, "mine", whose twin is the script "mine" of this folder
  // (one that fails, unless made otherwise before).
  std::string editionFile(const std::string& name) {
    // An attempt that needs its own "mine", such as one that leaves a trace when run, has to write
    // it before calling this; it is then left alone.
    if (!std::filesystem::exists(path("mine"))) {
      script("mine", "exit 1\n");
    }
    return file(name,
                "name = \"mine\"\nfamily = \"arena\"\ndesign = \"flat\"\nprogram = \"" + path("mine") +
                    "\"\nreport = \"plain\"\nlist_box = \"ListBox1\"\n[buttons]\nbench = \"bBenchCreate\"\n");
  }

  Outcome run(const std::vector<std::string>& arguments) const {
    const auto ran = testing::runVantrel(arguments);
    return {ran.status, ran.out, ran.err};
  }

  // As `vantrel` itself runs, main's end included: in a process of its own.
  Outcome runApart(const std::vector<std::string>& arguments, const Apart& how) const {
    // Both streams go to files instead of pipes, so the child can write any amount without the
    // parent having to read while it waits.
    const auto out = path(".out");
    const auto err = path(".err");
    const pid_t child = fork();
    if (child == 0) {
      // The pointers refer to the strings in `arguments`, which outlive the call. The count is
      // passed along with them, as the list has no closing null.
      std::vector<const char*> argv{"vantrel"};
      for (const auto& word : arguments) {
        argv.push_back(word.c_str());
      }
      if (!how.input.empty()) {
        dup2(open(how.input.c_str(), O_RDONLY), STDIN_FILENO);
      }
      if (how.closedOutput) {
        int ends[2];
        // Only the child gets here, and it must not return into the test, so even this failure
        // leaves through `_exit`.
        if (pipe(ends) != 0) {
          _exit(99);
        }
        // With the only read end closed, a write to the pipe fails with EPIPE. Ignoring SIGPIPE
        // turns that into an error the runner can report; otherwise the signal would kill the
        // child before it wrote its line.
        close(ends[0]);
        dup2(ends[1], STDOUT_FILENO);
        std::signal(SIGPIPE, SIG_IGN);
      } else {
        dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
      }
      dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
      const int status = runCommandLine(static_cast<int>(argv.size()), argv.data(), std::cout, std::cerr);
      // `_exit` flushes no stream, so anything still buffered has to be written out before it.
      std::cerr.flush();
      // The final status comes from here, not from `runCommandLine` alone, because a failure to
      // write may first show when the output is flushed. `_exit` rather than `exit` keeps the
      // child from running the test program's exit handlers and from writing out buffers copied
      // from the parent by the fork.
      _exit(finishStandardOutput(status, std::cout, stdout, std::cerr));
    }
    const auto deadline = std::chrono::steady_clock::now() + how.limit;
    int status = 0;
    // A true answer also reaps the child, after which its pid means nothing to this process. It
    // must therefore not be asked again, and `done` remembers the answer.
    const auto ended = [&] { return waitpid(child, &status, WNOHANG) == child; };
    bool done = false;
    if (!how.waitFor.empty()) {
      // Ends on whichever comes first: the child's end, the awaited file or the deadline. Asking
      // about the child first means that one which fails early does not use up the whole limit.
      while (!(done = ended()) && !std::filesystem::exists(how.waitFor) &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
      }
    }
    for (const int signal : how.signals) {
      // Nothing in this loop reaps the child, so the pid remains its own while signals go out; a
      // signal to a child that has just ended reaches no other process. Once `done` is set the pid
      // is free for reuse and nothing may be sent to it.
      if (!done) {
        std::this_thread::sleep_for(200ms);
        ::kill(child, signal);
      }
    }
    // `!done` stands first so that a child reaped during the wait for the file is not waited for a
    // second time.
    while (!done && !(done = ended()) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
    }
    if (!done) {
      ::kill(child, SIGKILL);
      // This wait may block, as SIGKILL cannot be caught or ignored. It reaps the child, and the
      // files are read only after nothing writes to them any longer.
      waitpid(child, &status, 0);
      return {-1, contentOf(out), contentOf(err) + "(killed: it did not end in time)"};
    }
    // Death by a signal is given in the shell's way, 128 plus its number: SIGTERM, 15, gives 143.
    // A runner that handles the signal and exits with 143 looks the same here, so the expected
    // text is what tells the two apart.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), contentOf(out), contentOf(err)};
  }

 private:
  // Has to be declared before `folder_`, whose initialiser reads it; members are built in the
  // order of their declaration.
  FakeTwinDir dir_;
  std::string folder_ = dir_.path().string();
};

// One row of the table below: `attempt` sets up the scene and runs the command, then `status`,
// `told` and `after` judge what came of it.
struct Attempt {
  // Also becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits and underscores only.
  const char* name;
  std::function<Outcome(Scene&)> attempt;
  int status;
  std::string told;  // in what it wrote, standard output or error
  // What must hold after it; nothing when empty.
  std::function<void(const Scene&, const Outcome&)> after = {};
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it a failure would
// show the struct as raw bytes.
void PrintTo(const Attempt& a, std::ostream* out) {
  *out << a.name;
}

class RedTeam : public ::testing::TestWithParam<Attempt> {};

// Each case gets a scene of its own, so files and twins of one attempt cannot reach another. The
// checks up to the last step are expectations, not assertions, so one failing case shows its
// status, its text and its after-state together.
TEST_P(RedTeam, EndsWithItsStatusAndLine) {
  Scene scene;
  const auto outcome = GetParam().attempt(scene);
  EXPECT_EQ(outcome.status, GetParam().status) << outcome.out << outcome.err;
  // The two streams are searched as one text, so this does not say which one carried the line; an
  // attempt that cares checks that in `after`.
  EXPECT_NE((outcome.out + outcome.err).find(GetParam().told), std::string::npos)
      << "out: " << outcome.out << "\nerr: " << outcome.err;
  // Bad input is one line, each text in it fit to print.
  if (GetParam().status == kExitUsage) {
    // Holds for every attempt that ends with `kExitUsage`, warnings included: a second line on
    // standard error fails the case even if the expected text is there.
    EXPECT_EQ(lineCount(outcome.err), 1u) << outcome.err;
  }
  // Checked for every attempt, whether or not it feeds in control characters: a raw ESC byte could
  // make a terminal act on text that came from a file or a twin.
  EXPECT_EQ(outcome.err.find('\x1b'), std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.out.find('\x1b'), std::string::npos) << outcome.out;
  // Calling an empty `std::function` throws, so the check is needed for the rows that give none.
  if (GetParam().after) {
    GetParam().after(scene, outcome);
  }
}

// A twin that is pressed, then hangs with a child of its own, after telling the runner a signal.
Outcome pressInterrupted(Scene& scene, const char* signal) {
  // The twin writes both pids before it signals its parent, the runner, so they can be read
  // however quickly it is ended. `$!` is the sleeping child and `$$` the twin's own shell. The
  // `wait` keeps the twin alive, so it goes only if something ends it.
  scene.twin("ostra-oop",
             Behaviour::pressDoes("sleep 600 & echo $! > '" + scene.path("child.pid") + "'; echo $$ > '" +
                                  scene.path("twin.pid") + "'; kill -" + signal + " $PPID; wait"));
  // The 60 s limit lies far beyond the signal, so the expected status comes from the interrupt and
  // not from a timeout.
  return scene.run({"--twin-dir", scene.twins(), "press", "ostra-oop", "bench", "--timeout", "60"});
}

void nothingLeftOfTheTwin(const Scene& scene, const Outcome&) {
  for (const char* file : {"twin.pid", "child.pid"}) {
    std::ifstream in(scene.path(file));
    pid_t pid = 0;
    // Has to stop here on failure: a pid left at 0 would make `kill` address the test's own
    // process group, which always exists. The sleep lasts 600 s and `isGone` waits about two, so
    // the child cannot pass by ending on its own.
    ASSERT_TRUE(in >> pid) << file;
    EXPECT_TRUE(isGone(pid)) << file << " " << pid << " outlived the press";
  }
}

// The destruction of ostra-oop: 0 ms in every old run, 30 to 39 ms in the new ones.
Outcome fromZero(Scene& scene, std::uint64_t before, bool rising) {
  // Used both ways round. With 0 and rising, the new runs take 30 to 39 ms, whose median is the
  // 34.5 in the expected line, and there is no percentage because the old value is 0. With 40 and
  // not rising, 40 ms falls to 0, which is -100.0%.
  const auto old = scene.bench("old.json", benchOf({kOop}, [&](auto, auto) { return before; }));
  const auto now = scene.bench(
      "new.json", benchOf({kOop}, [&](auto, std::size_t round) { return rising ? 30 + round : 0; }));
  return scene.run({"compare", old, now, "--fail-on-regression", "--gate", "destruction"});
}

// The same 10 ms for every row and round, for attempts that need a valid file but not a
// difference.
const auto steady = [](std::size_t, std::size_t) -> std::uint64_t { return 10; };

// Each row reads as name, attempt, expected status, expected text and, where the state afterwards
// matters, a check of it. The closing lambda turns the name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    SecondRound, RedTeam,
    ::testing::Values(
        Attempt{"ARegressionFromZeroFailsTheGate", [](Scene& s) { return fromZero(s, 0, true); }, 3,
                "Destruction [ms]     0.0   34.5  from 0  [+32.0, +37.0] ms"},
        Attempt{"AnImprovementToZeroIsImproved", [](Scene& s) { return fromZero(s, 40, false); }, 0,
                "-100.0%"},
        Attempt{"PressInterruptedBySigtermEndsTheTwinAndItsChild",
                [](Scene& s) { return pressInterrupted(s, "TERM"); }, 128 + SIGTERM,
                "vantrel: interrupted by SIGTERM while ostra-oop was pressed; its twin was ended",
                nothingLeftOfTheTwin},
        Attempt{"PressInterruptedBySigintEndsTheTwinAndItsChild",
                [](Scene& s) { return pressInterrupted(s, "INT"); }, 128 + SIGINT,
                "vantrel: interrupted by SIGINT", nothingLeftOfTheTwin},
        Attempt{"AFifoWithNoReaderEndsAtTheSecondInterrupt",
                [](Scene& s) {
                  s.twin("ostra-oop", Behaviour::shows(kReport));
                  const auto fifo = s.path("runs.fifo");
                  // Nobody opens this for reading, so opening it for writing blocks, and the
                  // export hangs there until it is interrupted.
                  mkfifo(fifo.c_str(), 0600);
                  // The appearance of bench.json shows that the run is over and the exports have
                  // begun, so the signals do not land in the measuring. The two SIGTERMs follow
                  // 200 ms apart. It runs apart so that they reach a process other than the
                  // test's.
                  return s.runApart({"--twin-dir", s.twins(), "bench", "ostra-oop", "--runs", "1", "--warmup",
                                     "0", "--quiet", "--export-json", s.path("bench.json"), "--export-csv",
                                     fifo},
                                    {.waitFor = s.path("bench.json"), .signals = {SIGTERM, SIGTERM}});
                },
                128 + SIGTERM, "runs.fifo: interrupted while it waited for a reader",
                [](const Scene& s, const Outcome&) { EXPECT_TRUE(std::filesystem::is_fifo(s.path("runs.fifo"))); }},
        Attempt{"CompareMayNotExportOverItsNewFile",
                [](Scene& s) {
                  const auto old = s.bench("a.json", benchOf({kOop}, steady));
                  const auto now = s.bench("b.json", benchOf({kOop}, steady));
                  return s.run({"compare", old, now, "--export-json", now});
                },
                kExitUsage, "NEW and --export-json name one file",
                [](const Scene& s, const Outcome&) {
                  // Parsing throws on a file that was emptied or cut short, so this fails unless
                  // the saved runs are still there in full.
                  EXPECT_TRUE(json::parse(contentOf(s.path("b.json"))).contains("runs"));
                }},
        Attempt{"ReportMayNotExportOverItsFile",
                [](Scene& s) {
                  const auto saved = s.bench("r.json", benchOf({kOop}, steady));
                  return s.run({"report", saved, "--export-csv", saved});
                },
                kExitUsage, "RUN.json and --export-csv name one file",
                [](const Scene& s, const Outcome&) {
                  EXPECT_TRUE(json::parse(contentOf(s.path("r.json"))).contains("runs"));
                }},
        Attempt{"BenchMayNotExportOverAnEditionFileAndRunsNothing",
                [](Scene& s) {
                  // `$0` is the script's own path, so a single start leaves "ostra-oop.ran" beside
                  // it. The absence of that file afterwards proves that the refusal came before
                  // any run.
                  s.script("ostra-oop", "touch \"$0.ran\"\nexit 1\n");
                  // Written before `editionFile`, which would otherwise supply a script that
                  // leaves no trace.
                  s.script("mine", "touch \"$0.ran\"\nexit 1\n");
                  const auto mine = s.editionFile("mine.toml");
                  return s.run({"--twin-dir", s.twins(), "bench", "ostra-oop", "--edition-file", mine,
                                "--export-json", mine});
                },
                kExitUsage, "--edition-file and --export-json name one file",
                [](const Scene& s, const Outcome&) {
                  EXPECT_NE(contentOf(s.path("mine.toml")).find("name = \"mine\""), std::string::npos);
                  EXPECT_FALSE(std::filesystem::exists(s.path("ostra-oop.ran")));
                  EXPECT_FALSE(std::filesystem::exists(s.path("mine.ran")));
                }},
        Attempt{"TwoExportsThroughADanglingLinkToOneFile",
                [](Scene& s) {
                  const auto saved = s.bench("r.json", benchOf({kOop}, steady));
                  // A relative link target is resolved from the link's own folder, so dl.json
                  // leads to the d1.json beside it. That file does not exist yet, so the clash can
                  // be found only by following the link, not by comparing two existing files.
                  std::filesystem::create_symlink("d1.json", s.path("dl.json"));
                  return s.run({"report", saved, "--export-json", s.path("d1.json"), "--export-csv", s.path("dl.json")});
                },
                kExitUsage, "--export-json and --export-csv both write",
                [](const Scene& s, const Outcome&) { EXPECT_FALSE(std::filesystem::exists(s.path("d1.json"))); }},
        Attempt{"ABaselineOfDevZero",
                [](Scene& s) {
                  // A working twin, so that nothing but the baseline can be the cause of the
                  // refusal. Reading /dev/zero to its end would never finish.
                  s.twin("ostra-oop", Behaviour::shows(kReport));
                  return s.run({"--twin-dir", s.twins(), "bench", "ostra-oop", "--baseline", "/dev/zero"});
                },
                kExitUsage, "cannot read /dev/zero: it is not a regular file"},
        Attempt{"CompareOfDevUrandom",
                [](Scene& s) { return s.run({"compare", "/dev/urandom", s.bench("b.json", benchOf({kOop}, steady))}); },
                kExitUsage, "cannot read /dev/urandom: it is not a regular file"},
        Attempt{"CompareOfAFifoWithNoWriter",
                [](Scene& s) {
                  // Merely opening a fifo for reading blocks until a writer comes, so its kind has
                  // to be found out before it is opened in the ordinary way.
                  mkfifo(s.path("in.fifo").c_str(), 0600);
                  return s.run({"compare", s.path("in.fifo"), s.bench("b.json", benchOf({kOop}, steady))});
                },
                kExitUsage, "in.fifo: it is not a regular file"},
        Attempt{"ReportOfAFolder", [](Scene& s) { return s.run({"report", s.twins()}); }, kExitUsage,
                ": it is a folder"},
        Attempt{"CompareOfAFolder",
                [](Scene& s) { return s.run({"compare", s.twins(), s.bench("b.json", benchOf({kOop}, steady))}); },
                kExitUsage, ": it is a folder"},
        Attempt{"AReportOfANegativeWallTime",
                [](Scene& s) {
                  auto exported = benchJson(benchOf({kOop}, steady), {});
                  // Only this one value is changed in an otherwise valid export, so the message
                  // has to come from the check of `wall_s`.
                  exported["runs"][0]["wall_s"] = -1;
                  return s.run({"report", s.file("r.json", exported.dump()), "--export-csv", s.path("r.csv")});
                },
                kExitUsage, "its \"runs[0].wall_s\" is -1, which is no time or size measured",
                [](const Scene& s, const Outcome&) { EXPECT_FALSE(std::filesystem::exists(s.path("r.csv"))); }},
        Attempt{"ControlCharactersInAFileNameThatCannotBeWritten",
                [](Scene& s) {
                  // The folder "none" does not exist, so the export fails and its path has to be
                  // quoted. The newline in the name must be escaped like the ESC and BEL; printed
                  // raw, it would break the rule of one line on standard error.
                  return s.run({"report", s.bench("r.json", benchOf({kOop}, steady)), "--export-json",
                                s.path("none/x\x1b]0;owned\x07\nfake.json")});
                },
                kExitUsage, "x\\x1B]0;owned\\x07\\x0Afake.json"},
        Attempt{"ControlCharactersInAnEditionFilesPathInList",
                [](Scene& s) {
                  const auto folder = s.path("a\x1b[2Jb");
                  std::filesystem::create_directory(folder);
                  // The copy still names its twin by the full path in the scene's folder, so
                  // moving it changes only the path that `list` prints.
                  std::filesystem::copy_file(s.editionFile("mine.toml"), folder + "/mine.toml");
                  return s.run({"list", "--edition-file", folder + "/mine.toml"});
                },
                0, "a\\x1B[2Jb/mine.toml\n"},
        Attempt{"ControlCharactersInRowNamesWithNothingToCompare",
                [](Scene& s) {
                  // The odd name differs from `ostra-oop`, so the two files share no row and the
                  // message has to list the names it found.
                  const Edition odd{"ostra-oop\x1b]0;owned\x07\nfake", "ostra", "oop", ReportFormat::MinutesSeconds};
                  return s.run({"compare", s.bench("a.json", benchOf({odd}, steady)),
                                s.bench("b.json", benchOf({kOop}, steady))});
                },
                kExitUsage, "(ostra-oop\\x1B]0;owned\\x07\\x0Afake)"},
        Attempt{"ControlCharactersInAStoredError",
                [](Scene& s) {
                  // The scene's only row failed in every round, yet the report is expected to end
                  // with 0 and show the stored error.
                  auto result = benchOf({kOop}, steady, {0});
                  result.runs[0].error = "boom\x1b[2J\nsecond line";
                  return s.run({"report", s.bench("r.json", result)});
                },
                0, "boom\\x1B[2J\\x0Asecond line"},
        Attempt{"ControlCharactersAndLatin1InPressedLinesAndBoxes",
                [](Scene& s) {
                  s.script("ostra-oop", R"(printf '%s\n' '{"event":"ready"}'
read -r press
printf '%s\n' '{"event":"message","kind":"information","title":"Fake","text":"Time\u001b]0;owned\u0007 caf\u00e9\r\nend\r\n"}'
read -r dismiss
printf '%s\n' '{"reply":"press","ok":true}'
read -r list
printf '%s\n' '{"reply":"read","ok":true,"lines":["one\u001b[2J\ntwo","caf\u00e9"]}'
read -r close
printf '%s\n' '{"reply":"close","ok":true}'
)");
                  return s.run({"--twin-dir", s.twins(), "press", "ostra-oop", "bench"});
                },
                // Lines like these are no search lines: the press fails, naming the first one escaped.
                kExitFailure, "one\\x1B[2J\\x0Atwo\ncaf\xC3\xA9\nTime\\x1B]0;owned\\x07 caf\xC3\xA9\r\nend\r\n",
                [](const Scene&, const Outcome& o) {
                  // The same line is checked on standard error as well, since the search for the
                  // expected text would be satisfied by standard output alone.
                  EXPECT_NE(o.err.find("line 1 \"one\\x1B[2J\\x0Atwo\""), std::string::npos) << o.err;
                }},
        Attempt{"APressThatShowsAnErrorBox",
                [](Scene& s) {
                  auto outOfMemory = Behaviour::shows("Out of memory.");
                  outOfMemory.messageKind = "error";
                  s.twin("ostra-oop", outOfMemory);
                  return s.run({"--twin-dir", s.twins(), "press", "ostra-oop", "bench"});
                },
                kExitFailure, "vantrel: ostra-oop: showed an error: Out of memory.\n"},
        Attempt{"APressThatShowsAnErrorBoxAsJson",
                [](Scene& s) {
                  auto outOfMemory = Behaviour::shows("Out of memory.");
                  outOfMemory.messageKind = "error";
                  s.twin("ostra-oop", outOfMemory);
                  return s.run({"--twin-dir", s.twins(), "press", "ostra-oop", "bench", "--json"});
                },
                kExitFailure, "\"message_kinds\":[\"error\"],\"messages\":[\"Out of memory.\"]"},
        // Out of memory part-way, the twin wrote the trace of what it read of its clock until then.
        Attempt{"APressThatShowsAnErrorBoxAfterATraceCutShort",
                [](Scene& s) {
                  // The trace holds just two clock readings, and the press is still answered with
                  // `ok` and an empty list, so the error box is the only sign that it failed.
                  s.script("ostra-oop", R"(printf '%s\n' '{"event":"ready"}'
read -r press
printf '%s\n' '{"event":"trace","readings":[{"ns":1000,"doneNs":1100,"cpuNs":10,"faults":1,"switches":0},{"ns":2000,"doneNs":2100,"cpuNs":20,"faults":1,"switches":0}]}'
printf '%s\n' '{"event":"message","kind":"error","title":"ostra-oop","text":"Out of memory."}'
read -r dismiss
printf '%s\n' '{"reply":"press","ok":true}'
read -r list
printf '%s\n' '{"reply":"read","ok":true,"lines":[]}'
read -r close
printf '%s\n' '{"reply":"close","ok":true}'
)");
                  return s.run({"--twin-dir", s.twins(), "press", "ostra-oop", "bench"});
                },
                kExitFailure, "Out of memory.\n",
                [](const Scene&, const Outcome& outcome) {
                  // Compares the whole text, so a further complaint about the short trace or the
                  // empty list would fail the case.
                  EXPECT_EQ(outcome.err, "vantrel: ostra-oop: showed an error: Out of memory.\n");
                }},
        Attempt{"AnExportKeepsTheModeOfThePrivateFileItReplaces",
                [](Scene& s) {
                  const auto target = s.file("private.json", "{}");
                  // Set explicitly, because a file newly made by a stream gets its mode from the
                  // umask.
                  chmod(target.c_str(), 0600);
                  return s.run({"report", s.bench("r.json", benchOf({kOop}, steady)), "--export-json", target});
                },
                0, "Construction [ms]",
                [](const Scene& s, const Outcome&) {
                  struct stat status {};
                  ASSERT_EQ(stat(s.path("private.json").c_str(), &status), 0);
                  // The mask drops the file type and keeps the permission, set-id and sticky bits,
                  // so any widening of 0600 shows.
                  EXPECT_EQ(status.st_mode & 07777, 0600u);
                  EXPECT_TRUE(json::parse(contentOf(s.path("private.json"))).contains("runs"));
                }},
        Attempt{"ATwinThatLeavesASessionOfItsOwnBehind",
                [](Scene& s) {
                  // `setsid` puts the sleep in a session and process group of its own, out of
                  // reach of a signal sent to the twin's group. Its streams go to /dev/null so
                  // that it does not hold the twin's pipes open.
                  s.twin("ostra-oop", Behaviour::shows(kReport, "setsid sleep 600 </dev/null >/dev/null 2>&1 & echo $! > '" +
                                                                    s.path("left.pid") + "'"));
                  return s.run({"--twin-dir", s.twins(), "bench", "ostra-oop", "--runs", "1", "--warmup", "0", "--quiet"});
                },
                0, "Construction [ms]",
                [](const Scene& s, const Outcome&) {
                  std::ifstream in(s.path("left.pid"));
                  pid_t left = 0;
                  ASSERT_TRUE(in >> left);
                  EXPECT_TRUE(isGone(left)) << left << " outlived its run";
                }},
        Attempt{"AMicrobenchmarkOfANegativeTimePerEntry",
                [](Scene& s) {
                  // Takes the wanted name out of the filter argument by cutting off the leading
                  // `--benchmark_filter=^` and the closing `$`, and answers under that name, so
                  // the result is matched and only the -5 is wrong with it.
                  s.script("ostra-oop-bench", R"(name=${1#--benchmark_filter=^}
printf '{"benchmarks":[{"name":"%s","entries":1000,"ns_per_entry":-5}]}\n' "${name%\$}"
)");
                  return s.run({"--twin-dir", s.twins(), "scale", "ostra-oop", "--bench-dir", s.twins(), "--quiet"});
                },
                kExitFailure, "has a counter ns_per_entry that is -5, which is no time per entry"},
        Attempt{"ATwinBehindAWrapperScriptIsMeasuredWhole",
                [](Scene& s) {
                  // The shell keeps 40,000,000 bytes in a variable, about 39,062 KiB, which is
                  // just above the 38 * 1024 = 38,912 KiB checked below. `tr` turns the zero bytes
                  // into letters because a shell variable cannot hold them.
                  s.twin("real", Behaviour::shows(kReport, "held=$(head -c 40000000 /dev/zero | tr '\\000' a)"));
                  // Starts the real twin as a child and not by `exec`, so the large memory belongs
                  // to a process one level below the one the runner started; measuring the wrapper
                  // alone would fall far short.
                  s.script("ostra-oop", s.path("real") + "\nexit $?\n");
                  return s.run({"--twin-dir", s.twins(), "bench", "ostra-oop", "--runs", "1", "--warmup", "0",
                                "--quiet", "--timeout", "60", "--export-json", s.path("bench.json")});
                },
                0, "Peak RSS [MiB]",
                [](const Scene& s, const Outcome&) {
                  const auto exported = json::parse(contentOf(s.path("bench.json")));
                  EXPECT_GT(exported["runs"][0]["peak_rss_kib"].get<long>(), 38 * 1024);
                }},
        Attempt{"AnExportNameTooLongIsRefusedBeforeAnyRun",
                [](Scene& s) {
                  s.script("ostra-oop", "touch \"$0.ran\"\nexit 1\n");
                  // The name is 261 bytes long, over the usual limit of 255 for one path
                  // component, so the system itself refuses it.
                  return s.run({"--twin-dir", s.twins(), "bench", "ostra-oop", "--export-json",
                                s.path(std::string(256, 'x') + ".json")});
                },
                kExitUsage, ": File name too long",
                [](const Scene& s, const Outcome&) { EXPECT_FALSE(std::filesystem::exists(s.path("ostra-oop.ran"))); }},
        Attempt{"ABaselineOnStandardInputAndAnExportOnStandardOutput",
                [](Scene& s) {
                  s.twin("ostra-oop", Behaviour::shows(kReport));
                  // Runs apart because the baseline is to come from the process's real standard
                  // input, which is redirected there without disturbing the test's own.
                  return s.runApart({"--twin-dir", s.twins(), "bench", "ostra-oop", "--runs", "3", "--warmup", "0",
                                     "--quiet", "--baseline", "-", "--export-json", "-"},
                                    {.input = s.bench("old.json", benchOf({kOop}, steady))});
                },
                0, "\"comparison\""},
        Attempt{"AMissingRowIsWarnedOf",
                [](Scene& s) {
                  // The same loss of a row as in the next attempt's kind, but without
                  // `--fail-on-missing` it is only a warning and the status stays 0.
                  return s.run({"compare", s.bench("old.json", benchOf({kOop, kPlain}, steady)),
                                s.bench("new.json", benchOf({kOop}, steady)), "--fail-on-regression"});
                },
                0, "vantrel: warning: ostra-plain is in "},
        Attempt{"AMissingRowFailsUnderFailOnMissing",
                [](Scene& s) {
                  // Here the row is present in the new file, but all its runs failed; that counts
                  // as missing too.
                  return s.run({"compare", s.bench("old.json", benchOf({kOop, kPlain}, steady)),
                                s.bench("new.json", benchOf({kOop, kPlain}, steady, {1})), "--fail-on-regression",
                                "--fail-on-missing"});
                },
                kExitUsage, "vantrel: warning: ostra-plain has no successful run in "},
        Attempt{"AFileCollidingWithItself",
                [](Scene& s) {
                  const auto mine = s.editionFile("mine.toml");
                  return s.run({"list", "--edition-file", mine, "--edition-file", mine});
                },
                kExitUsage, "mine.toml: is given twice (its edition \"mine\" is read already)"},
        Attempt{"ASchemaVersionOfThreePointNought",
                [](Scene& s) {
                  auto exported = benchJson(benchOf({kOop}, steady), {});
                  // Stored as a floating-point number, which the JSON library writes as 3.0 and
                  // not 3, so the type is refused although the value is whole.
                  exported["schema_version"] = 3.0;
                  return s.run({"report", s.file("r.json", exported.dump())});
                },
                kExitUsage, "its \"schema_version\" is 3.0, which is not a whole number"},
        Attempt{"AReportWithAKeyMissing",
                [](Scene& s) {
                  auto exported = benchJson(benchOf({kOop}, steady), {});
                  exported["runs"][0].erase("report_ms");
                  return s.run({"report", s.file("r.json", exported.dump())});
                },
                kExitUsage, "it has no \"runs[0].report_ms\""},
        Attempt{"AnExportToAClosedPipeIsToldOnce",
                [](Scene& s) {
                  return s.runApart({"report", s.bench("r.json", benchOf({kOop}, steady)), "--export-json", "-"},
                                    {.closedOutput = true});
                },
                kExitFailure, "vantrel: cannot write to standard output: Broken pipe\n",
                [](const Scene&, const Outcome& outcome) {
                  // Together with the expected line this shows that the one failure is not told a
                  // second time in other words.
                  EXPECT_EQ(outcome.err.find("write error"), std::string::npos) << outcome.err;
                }},
        Attempt{"AnEmptyPin",
                [](Scene& s) { return s.run({"--twin-dir", s.twins(), "bench", "ostra-oop", "--pin", ""}); },
                kExitUsage, "--pin: the list is empty (an unset variable?)"},
        Attempt{"AControlIdZeroAsAText",
                [](Scene& s) {
                  auto file = contentOf(s.editionFile("mine.toml"));
                  // The 10 characters are the name with both its quotes, so the id stays a quoted
                  // text and is tested as such, not as a number.
                  file.replace(file.find("\"ListBox1\""), 10, "\"0\"");
                  return s.run({"list", "--edition-file", s.file("zero.toml", file)});
                },
                kExitUsage, "list_box: expected a control id from 1 to 2147483647, got \"0\""},
        Attempt{"ARatioOfRoundsWhoseDenominatorTookNothing",
                [](Scene& s) {
                  s.twin("ostra-oop", Behaviour::shows(kReport));
                  // The third time is the destruction, 0 ms here against 5 ms for the other twin,
                  // and the total is lowered to 10 ms to match. With two runs and no warm-up, both
                  // rounds have a zero denominator, hence "2 of 2".
                  s.twin("ostra-plain", Behaviour::shows(testing::ostraReport("00:00:010", "00:00:005", "00:00:000",
                                                                               "00:00:005")));
                  return s.run({"--twin-dir", s.twins(), "bench", "ostra-oop", "ostra-plain", "--runs", "2",
                                "--warmup", "0", "--quiet"});
                },
                0,
                "ostra-oop / ostra-plain: the ratios leave out the rounds in which ostra-plain took 0 ms, as a ratio "
                "to 0 is no number: 2 of 2 rounds of Destruction"}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace suite
