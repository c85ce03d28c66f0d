#include "suite/history/history_error.h"

namespace suite {

int exitStatus(HistoryFault fault) {
  switch (fault) {
    case HistoryFault::BadLabel:
      return 2;
    case HistoryFault::NewerSchema:
      return kExitHistoryNewerSchema;
    case HistoryFault::Corrupt:
      return kExitHistoryCorrupt;
    case HistoryFault::Unreachable:
      return kExitHistoryUnreachable;
    case HistoryFault::Failed:
      break;
  }
  return kExitHistoryFailed;
}

}  // namespace suite
