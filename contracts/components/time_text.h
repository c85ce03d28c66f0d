// Time texts.
#pragma once

#include "components/clock.h"
#include "components/text.h"

// The format of TimeToStr: "h"/"hh" hours, "n"/"nn" minutes, "s"/"ss" seconds, "z"/"zzz"
// milliseconds (the doubled forms with leading zeros), ":" the time separator, text in single or double
// quotes as it stands; every other character is copied. Starts as "hh:nn:ss".
extern String LongTimeFormat;
// The system's time separator; ":" to begin with. Empty means that nothing separates the fields.
extern String TimeSeparator;

// The time of day of `time` (time x 86400000 rounded to whole milliseconds, modulo a day) written with
// LongTimeFormat.
String TimeToStr(TDateTime time);
