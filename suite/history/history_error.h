// What goes wrong with a history database, each kind with its own exit status, told in one line.
#pragma once

#include <stdexcept>
#include <string>

namespace suite {

enum class HistoryFault {
  // A label that the history cannot keep as it was given: not UTF-8 text, or holding a NUL character.
  BadLabel,
  // A database written by a newer vantrel, of a schema version this one does not know.
  NewerSchema,
  // A file that is not a database, a damaged one, or a database that holds something else than a history.
  Corrupt,
  // The file cannot be opened, or the server cannot be reached or refuses the connection.
  Unreachable,
  // A record or a reading that failed on the way (a full disk, an I/O error, a lock held too long); a
  // record that failed left the history as it was.
  Failed,
};

// The exit statuses of the faults, beside the runner's 0 to 3: 2 for a bad label, as for any bad input.
constexpr int kExitHistoryNewerSchema = 4;
constexpr int kExitHistoryCorrupt = 5;
constexpr int kExitHistoryUnreachable = 6;
constexpr int kExitHistoryFailed = 7;

int exitStatus(HistoryFault fault);

// A fault of the history; what() is the line to tell, naming the database.
class HistoryError : public std::runtime_error {
 public:
  HistoryError(HistoryFault fault, const std::string& message) : std::runtime_error(message), fault_(fault) {}

  HistoryFault fault() const { return fault_; }

 private:
  HistoryFault fault_;
};

}  // namespace suite
