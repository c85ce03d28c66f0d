#include "components/object.h"

#include "components/exceptions.h"

namespace components::detail {

// Made before main, so that reporting the lack of memory never needs any. A raise during another
// module's start-up, before this runs, finds it zero: the empty text.
const String kOutOfMemoryMessage("Out of memory");

const String& OutOfMemoryMessage() noexcept {
  return kOutOfMemoryMessage;
}

}  // namespace components::detail
