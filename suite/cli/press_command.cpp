#include "suite/cli/press_command.h"

#include <ostream>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "suite/cli/command_line.h"
#include "suite/run/protocol_client.h"
#include "suite/util/json_text.h"
#include "suite/util/latin1.h"

namespace suite {

CLI::App* addPressCommand(CLI::App& app, PressOptions& options) {
  auto* command = app.add_subcommand(
      "press",
      "Press one button of a fresh headless EDITION; print the list box's lines, then each message box text");
  command->add_option("EDITION", options.edition, "Edition, as `vantrel list` names it")->required();
  command
      ->add_option("BUTTON", options.button,
                   "create: \"bCreateTree (100 Entries)\"; bench: "
                   "\"bBenchCreate (1 Mio Calls)\"")
      ->required()
      ->check(CLI::IsMember({"create", "bench"}));
  command->add_flag("--json", options.json,
                    "Print one JSON object: {\"edition\", \"button\", \"lines\", \"messages\"}");
  command->add_option("--timeout", options.timeout, "Seconds the press may take")
      ->type_name("S")
      ->check(aNumber())
      ->capture_default_str();
  return command;
}

int pressCommand(const PressOptions& options, const std::filesystem::path& twinDir, std::ostream& out,
                 std::ostream& err) {
  const auto timeout = parseTimeout(options.timeout);
  const auto edition = requireEdition(options.edition);
  const auto control = options.button == "create" ? edition.createButton : edition.benchButton;
  if (control.empty()) {
    throw UsageError{edition.name + " has no " + options.button + " button"};
  }
  const auto outcome = press({.twin = edition.programPath(twinDir),
                              .button = control,
                              .listBox = edition.listBox,
                              .timeout = timeout,
                              .environment = edition.environment,
                              .arguments = edition.arguments});
  if (const auto* failure = std::get_if<PressFailure>(&outcome)) {
    err << "vantrel: " << edition.name << ": " << failure->cause << "\n";
    return kExitFailure;
  }
  const auto& result = std::get<PressResult>(outcome);
  if (options.json) {
    nlohmann::json lines = nlohmann::json::array();
    for (const auto& line : result.lines) {
      lines.push_back(latin1ToUtf8(line));
    }
    nlohmann::json messages = nlohmann::json::array();
    for (const auto& message : result.messages) {
      messages.push_back(latin1ToUtf8(message.text));
    }
    out << dumpJson(
               {{"edition", edition.name}, {"button", control}, {"lines", lines}, {"messages", messages}})
        << "\n";
    return 0;
  }
  for (const auto& line : result.lines) {
    out << line << "\n";
  }
  // Each text as the edition wrote it; a line feed ends one that has none of its own.
  for (const auto& message : result.messages) {
    out << message.text;
    if (!message.text.ends_with('\n')) {
      out << "\n";
    }
  }
  return 0;
}

}  // namespace suite
