// The control objects a dialog binds to its controls (BindControl): each then stands for that control's
// window.
#pragma once

#include "framework/window.h"

namespace framework {

class ListBox : public Window {};

class Button : public Window {};

}  // namespace framework
