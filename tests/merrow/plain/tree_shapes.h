// The tree shapes of the program under test.
#pragma once

#include "../plain_tree_shapes.h"
