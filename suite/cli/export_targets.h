// The export files a command was asked for, each checked before the command runs, so that a path that
// cannot be written is told first; each file is made and written whole at the end, or not at all.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "suite/editions/editions.h"
#include "suite/system/atomic_file.h"

namespace suite {

// What a command reads as its input, as ExportTargets takes it: the option or word that names it, its path.
using CommandInputs = std::vector<std::pair<std::string, std::string>>;

// The edition files the editions were read from, each once, as inputs: "--edition-file" for one given so,
// else "the edition file of NAME".
CommandInputs editionFileInputs(std::span<const Edition> editions);

class ExportTargets {
 public:
  // Options with an empty path are not asked for. Two options that would write one file, one that would
  // write a file the command reads (`inputs`: each as the command line names it and its path; "-" is
  // standard input), or a file that could not be made, are a UsageError. Files are told apart once their
  // links are followed, a link to a file not there yet included.
  explicit ExportTargets(const std::vector<std::pair<std::string, std::string>>& optionsAndPaths,
                         const CommandInputs& inputs = {});

  // An export goes to standard output: the summary must go elsewhere, so as not to mix with it.
  bool toStandardOutput() const { return toStandardOutput_; }

  // Writes `option`'s file, when it was asked for, with what `content` makes as it writes; a failure (of the
  // writing, or an exception from `content`, out of memory among them) is told on `err`, and the other
  // exports go on.
  void write(const std::string& option, const AtomicFile::Content& content, std::ostream& out,
             std::ostream& err);

  // Every export written so far was written whole.
  bool allWritten() const { return allWritten_; }

 private:
  std::map<std::string, AtomicFile> files_;
  bool toStandardOutput_ = false;
  bool allWritten_ = true;
};

}  // namespace suite
