// Sizes the system uses for all windows.
#pragma once

constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;

// SM_CXICON, SM_CYICON: the width and height of a big icon on the attached display, in pixels. 0 for
// any other index, and without a display.
int GetSystemMetrics(int index) noexcept;
