// The tree shapes of the program under test.
#pragma once

#include "../oop_tree_shapes.h"
