// Every bench remembered: benches recorded into a history database, each in one transaction, and read
// back as they were recorded, whichever store keeps them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "suite/history/history_location.h"
#include "suite/history/history_query.h"
#include "suite/history/history_store.h"
#include "suite/run/bench.h"
#include "suite/system/machine.h"

namespace suite {

// A bench as the history keeps it: every run's figures, the rows with their editions and allocators, the
// settings and the machine context.
struct RecordedBench {
  std::int64_t id = 0;  // the history's number for it, rising in the order the benches were recorded
  std::string label;
  BenchResult result;
  MachineContext context;
};

// Why `label` cannot be recorded as it is: it is not UTF-8 text, or it holds a NUL character; none when it
// can. Any other text of a bench (its machine, its editions, a run's cause) is kept as valid UTF-8, as
// the exports write it, with a NUL character as U+FFFD.
std::optional<std::string> labelFault(std::string_view label);

class History {
 public:
  // The history in `store`, migrated to this vantrel's schema first; a database of a newer schema, a
  // damaged one or one that holds something else throws HistoryError.
  explicit History(std::unique_ptr<HistoryStore> store);

  const std::string& name() const { return store_->name(); }
  // The store beneath, for what only the database itself can tell (its schema version, its integrity).
  HistoryStore& store() { return *store_; }

  // Records the bench under `label` and returns its number. A record is one transaction: when it fails,
  // or the process is ended on the way, nothing of it is in the history, which is as it was, and
  // HistoryError says so. The caller writes the bench's exports either way.
  std::int64_t record(const BenchResult& result, const MachineContext& context, std::string_view label);

  // The benches that `query` asks for, in the order they were recorded, each as it was recorded; all
  // from one state of the history, whatever others record meanwhile.
  std::vector<RecordedBench> read(const HistoryQuery& query = {});

  // The host name of each machine that recorded benches, with their number.
  std::map<std::string, std::size_t> machines();

 private:
  std::unique_ptr<HistoryStore> store_;
};

enum class HistoryAccess {
  Record,  // a missing file is made, and in the data folder the folders above it
  Read,    // the file must be there
};

// The history at `location`; one that cannot be opened throws HistoryError.
History openHistory(const HistoryLocation& location, HistoryAccess access);

}  // namespace suite
