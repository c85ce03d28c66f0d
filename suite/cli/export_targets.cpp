/*
 * Claims a command's export files up front and fills them at the end. The constructor drops
 * options without a path, refuses clashes among the exports and with the inputs, and only then
 * creates an AtomicFile for what is left, kept under its option's name. write looks the file up by
 * that name and commits it, and a failure is remembered in allWritten_ for the command's exit
 * status.
 */
#include "suite/cli/export_targets.h"

#include <algorithm>
#include <exception>
#include <new>
#include <ostream>

#include "suite/cli/standard_output.h"
#include "suite/cli/terminal_feedback.h"
#include "suite/cli/usage.h"

namespace suite {

// Paths are compared as text, and the first edition with a given path supplies the label: two
// editions from one file make one entry. An edition without a source path is left out.
CommandInputs editionFileInputs(std::span<const Edition> editions) {
  CommandInputs inputs;
  for (const auto& edition : editions) {
    const auto path = edition.source.string();
    if (!path.empty() &&
        std::ranges::find(inputs, path, &CommandInputs::value_type::second) == inputs.end()) {
      inputs.emplace_back(edition.added ? "--edition-file" : "the edition file of " + edition.name, path);
    }
  }
  return inputs;
}

ExportTargets::ExportTargets(const std::vector<std::pair<std::string, std::string>>& optionsAndPaths,
                             const CommandInputs& inputs) {
  std::vector<std::pair<std::string, std::string>> named;
  for (const auto& [option, path] : optionsAndPaths) {
    if (!path.empty()) {
      named.emplace_back(option, path);
    }
  }
  if (const auto shared = sharedExportPath(named); !shared.empty()) {
    throw UsageError{shared};
  }
  // All pairs are checked before the first file is created, so a clash found here leaves no target
  // half set up.
  for (const auto& [option, path] : named) {
    for (const auto& [input, inputPath] : inputs) {
      if (!inputPath.empty() && replacesInput(inputPath, path)) {
        throw UsageError{input + " and " + option + " name one file, " + path +
                         "; the export would replace what the command reads"};
      }
    }
  }
  for (const auto& [option, path] : named) {
    auto file = AtomicFile::create(path);
    if (auto* cause = std::get_if<std::string>(&file)) {
      throw UsageError{*cause};
    }
    // One export to standard output is enough to set this. It is asked before the move below,
    // after which file no longer holds the target.
    toStandardOutput_ = toStandardOutput_ || std::get<AtomicFile>(file).toStandardOutput();
    files_.emplace(option, std::get<AtomicFile>(std::move(file)));
  }
}

void ExportTargets::write(const std::string& option, const AtomicFile::Content& content, std::ostream& out,
                          std::ostream& err) {
  const auto it = files_.find(option);
  // An option that was not asked for has no entry, so commands can call write for all of their
  // exports without testing first.
  if (it == files_.end()) {
    return;
  }
  std::string cause;
  try {
    cause = it->second.commit(content, out);
  } catch (const std::bad_alloc&) {
    cause = "cannot write " + option + ": out of memory";
  } catch (const std::exception& error) {
    cause = "cannot write " + option + ": " + error.what();
  }
  if (!cause.empty()) {
    tell(cause, err);
    // Never set back to true, so one failed export still counts after later ones succeed.
    allWritten_ = false;
    if (it->second.toStandardOutput()) {
      standardOutputFailureTold(out);
    }
  }
}

}  // namespace suite
