// The common-controls library.
#pragma once

// Registers the common controls, so that the program's controls take the system's visual style. The
// displays draw every control in the style of the system they run on from the start, so there is
// nothing left to register; the call stays so that programs make it where the system expects it.
void InitCommonControls() noexcept;
