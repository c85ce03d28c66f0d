// An object that is not yet linked into the tree that will own it: released with Free if an exception
// ends its construction or growth first.
#pragma once

#include <memory>

#include "components/object.h"

struct FreeObject {
  void operator()(TObject* object) const noexcept { Free(object); }
};

template <class T>
using Owned = std::unique_ptr<T, FreeObject>;
