// The entries behind the ostra-plain window.
#pragma once

#include "ostra/plain_entries.h"

// ListTree is called on lists only; it writes their leaves itself.
using TListedEntry = TListEntry;
