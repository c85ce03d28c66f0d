/*
 * Presses one button in a fresh twin of each chosen edition and prints what it showed.
 * pressCommand first sorts out the words and checks all the editions, then presses them in turn,
 * and printPress writes a result as text or as one JSON object. An outcome is examined in order: a
 * signal, a failed press, an error box, a bad trace, and last the printed lines themselves. A
 * failure of one edition sets the status and the loop goes on; a signal ends the command.
 */
#include "suite/cli/press_command.h"

#include <optional>
#include <ostream>
#include <utility>
#include <variant>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "suite/cli/command_line.h"
#include "suite/cli/terminal_feedback.h"
#include "suite/run/press_checks.h"
#include "suite/run/protocol_client.h"
#include "suite/run/traced_phases.h"
#include "suite/system/interrupt.h"
#include "suite/util/json_text.h"
#include "suite/util/latin1.h"
#include "suite/util/line_text.h"
#include "suite/util/number_text.h"

namespace suite {

namespace {

bool isButton(const std::string& word) {
  return word == "create" || word == "bench";
}

void printPress(const Edition& edition, const std::string& control, const PressResult& result,
                const std::optional<TracedPhases>& traced, bool json, std::ostream& out) {
  if (json) {
    // Converted because JSON text must be UTF-8, and the library refuses to write strings that are
    // not.
    nlohmann::json lines = nlohmann::json::array();
    for (const auto& line : result.lines) {
      lines.push_back(latin1ToUtf8(line));
    }
    // Two arrays filled side by side: the kind at an index belongs to the message at the same
    // index.
    nlohmann::json messages = nlohmann::json::array();
    nlohmann::json kinds = nlohmann::json::array();
    for (const auto& message : result.messages) {
      messages.push_back(latin1ToUtf8(message.text));
      kinds.push_back(message.kind);
    }
    nlohmann::json pressed = {{"edition", edition.name},
                              {"button", control},
                              {"lines", lines},
                              {"messages", messages},
                              {"message_kinds", kinds}};
    // Without a trace the key is left out, not written as zeros, so a reader of the JSON must
    // expect it to be absent.
    if (traced) {
      const PhaseMillis millis = traced->millis();
      pressed["traced_ms"] = {{"construction", millis.construction},
                              {"find", millis.find},
                              {"destruction", millis.destruction},
                              {"total", millis.total}};
    }
    out << dumpJson(pressed) << "\n";
    return;
  }
  // The editions write Latin-1; no line of theirs may act on the terminal or become two.
  for (const auto& line : result.lines) {
    out << terminalText(latin1ToUtf8(line)) << "\n";
  }
  // Each text as the edition wrote it, with its lines; a line feed ends one that has none of its own.
  for (const auto& message : result.messages) {
    const auto text = terminalText(latin1ToUtf8(message.text), TextShape::Lines);
    out << text;
    if (!text.ends_with('\n')) {
      out << "\n";
    }
  }
  if (traced) {
    const PhaseMillis millis = traced->millis();
    // The number of readings is worked out from the passes, not counted: kReadingsPerPass for each
    // pass, and 2 more for the whole press.
    out << "Traced in " << traced->passes * kReadingsPerPass + 2 << " clock readings: construction "
        << fixed(millis.construction, 3) << " ms, find " << fixed(millis.find, 3) << " ms, destruction "
        << fixed(millis.destruction, 3) << " ms, total " << fixed(millis.total, 3) << " ms\n";
  }
}

// The first box that is no report or notice, the program's failure: "showed an error: Out of memory.".
std::string errorShown(const PressResult& result) {
  // The first such box decides and later ones are not looked at. An error box with an empty text
  // still counts, as the prefix keeps the result from being empty; an empty result means no error.
  for (const auto& message : result.messages) {
    if (message.kind != "information") {
      return "showed an error: " + latin1ToUtf8(message.text);
    }
  }
  return {};
}

}  // namespace

CLI::App* addPressCommand(CLI::App& app, PressOptions& options) {
  auto* command = app.add_subcommand(
      "press",
      "Press one button of a fresh headless EDITION; print the list box's lines, then each message box text");
  command->footer(
      "EDITION may be left out when --edition-file names the editions to press. With more than one\n"
      "edition, each is pressed in its own twin in turn; its text follows a line \"==> EDITION <==\", or\n"
      "with --json each object is a line of its own.");
  // Neither word is marked as required, because with --edition-file a single word may be the
  // button. pressCommand does the checking that the parser therefore cannot.
  command->add_option("EDITION", options.edition, "Edition, as `vantrel list` names it");
  command
      ->add_option("BUTTON", options.button,
                   "create: \"bCreateTree (100 Entries)\"; bench: "
                   "\"bBenchCreate (1 Mio Calls)\"")
      ->check(CLI::IsMember({"create", "bench"}));
  command->add_flag("--json", options.json,
                    "Print one JSON object per edition: {\"edition\", \"button\", \"lines\", \"messages\", "
                    "\"message_kinds\"}, and \"traced_ms\" from a twin's trace");
  addTimeoutOption(*command, options.timeout, "Seconds the press may take");
  addEditionFileOption(*command, options.editionFiles,
                       "Also press the edition this file describes (repeatable), after EDITION");
  return command;
}

int pressCommand(const PressOptions& options, const std::filesystem::path& twinDir, std::ostream& out,
                 std::ostream& err) {
  // "press bench --edition-file mine.toml": the one word given is the button.
  auto name = options.edition;
  auto button = options.button;
  // The parser puts a lone word into EDITION. For "press bench" with an edition file, bench moves
  // to the button and the name becomes empty; for "press ostra-oop" the name moves too, fails
  // isButton, and the message asks for the button.
  if (button.empty()) {
    button = std::exchange(name, std::string());
  }
  if (!isButton(button)) {
    throw UsageError{"BUTTON is required: create or bench"};
  }
  const auto timeout = timeoutOf(options.timeout);
  std::vector<Edition> pressed;
  auto added = addedEditions(options.editionFiles);
  // Looked up while added still holds its editions; the loop below moves them out.
  if (!name.empty()) {
    pressed.push_back(requireEdition(name, added));
  }
  for (auto& edition : added) {
    pressed.push_back(std::move(edition));
  }
  if (pressed.empty()) {
    throw UsageError{"EDITION is required, or --edition-file FILE"};
  }
  // All editions are checked for the button, and then for their programs, before the first is
  // pressed, so that bad input does not show up after some have already run.
  for (const auto& edition : pressed) {
    if ((button == "create" ? edition.createButton : edition.benchButton).empty()) {
      throw UsageError{edition.name + " has no " + button + " button"};
    }
  }
  if (const auto fault = editionProgramsFault(pressed, twinDir); !fault.empty()) {
    throw UsageError{fault};
  }

  // A signal ends the twin under way with its group, and the command, as it ends a bench.
  InterruptScope interrupts;
  // Only ever raised from 0 to kExitFailure, so one failed edition decides the status even when
  // later ones succeed.
  int status = 0;
  for (const auto& edition : pressed) {
    if (pressed.size() > 1 && !options.json) {
      // Addresses are compared to find the first edition; the others get a blank line before their
      // heading.
      out << (&edition == &pressed.front() ? "" : "\n") << "==> " << terminalText(edition.name) << " <==\n";
    }
    const auto& control = button == "create" ? edition.createButton : edition.benchButton;
    const auto outcome = press({.twin = edition.programPath(twinDir),
                                .button = control,
                                .listBox = edition.listBox,
                                .timeout = timeout,
                                .environment = edition.environment,
                                .arguments = edition.arguments});
    // Done before the outcome is read: a twin ended by a signal would otherwise be reported as a
    // failed press. The editions after it are not pressed.
    takePendingInterrupt();
    if (const int signal = interruptSignal(); signal != 0) {
      return interruptedStatus(signal, " while " + edition.name + " was pressed; its twin was ended", err);
    }
    // What was printed before it first, so that a terminal shows the cause in its place.
    const auto failed = [&](const std::string& cause) {
      out.flush();
      tell(edition.name + ": " + cause, err);
      status = kExitFailure;
    };
    if (const auto* failure = std::get_if<PressFailure>(&outcome)) {
      failed(failure->cause);
      continue;
    }
    const auto& result = std::get<PressResult>(outcome);
    // A press the edition's error box ended has no whole trace to tell of: the box is its outcome.
    if (const auto error = errorShown(result); !error.empty()) {
      // What the twin did show is still printed, without figures, before the error is told.
      printPress(edition, control, result, std::nullopt, options.json, out);
      failed(error);
      continue;
    }
    const auto traced = pressPhases(result.traces);
    // Holds either the cause of a bad trace or the figures, which may themselves be empty. With a
    // bad trace the edition's lines are not printed.
    if (const auto* cause = std::get_if<std::string>(&traced)) {
      failed(*cause);
      continue;
    }
    // Where there are figures, the search lines below are checked against the number of passes
    // traced; otherwise against kBenchPasses.
    const auto& figures = std::get<std::optional<TracedPhases>>(traced);
    printPress(edition, control, result, figures, options.json, out);
    // After the lines, so that the wrong one it names is there to see.
    const auto fault = button == "create"
                           ? listingFault(result.lines)
                           : searchLinesFault(result.lines, figures ? figures->passes : kBenchPasses);
    if (fault) {
      failed(*fault);
    }
  }
  return status;
}

}  // namespace suite
