// What a fill must build, worked out apart from the program: the growth algorithm on plain records, with
// the same draws of the C library's generator in the same order.
#pragma once

#include <string>
#include <vector>

struct ModelFill {
  std::vector<std::string> listing;  // as ListTree writes it, root first
  int entries = 0;                   // made below the root
  int remaining = 0;                 // the budget left at the end
  bool lastUnitToList = false;       // whether the unit that brought the budget to 0 went to a sub-list
};

// srand(seed), then the fill of `count` under a fresh root "C:".
ModelFill FillModel(unsigned seed, int count);
