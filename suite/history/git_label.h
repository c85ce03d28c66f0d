// The label a bench is recorded under unless given one: the commit of the git repository of the current
// folder, "+dirty" after it when its tree has changes.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace suite {

// The commit, from git found on PATH and run as a program with its arguments (no shell), each call given
// `timeout`; none when git is missing, the folder is no repository, or git fails or takes too long to tell
// the commit. A tree whose changes git cannot tell is labelled "+dirty".
std::optional<std::string> gitLabel(std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace suite
