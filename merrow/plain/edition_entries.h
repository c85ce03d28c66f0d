// The entries behind the merrow-plain window.
#pragma once

#include "merrow/plain_entries.h"

// ListTree is called on lists only; it writes their leaves itself.
using BListedEntry = BListEntry;
