// Date-time values: a count of days since 1899-12-30 00:00, the time of day as the fraction.
#pragma once

using TDateTime = double;

// The local date and time, to the millisecond.
TDateTime Now();
