/*
 * Hands a randomly seeded modern::Tree to the twin, which drives it.
 */
#include "tree.h"
#include "vantrel/twin.h"

int main() {
  modern::Tree tree;
  return vantrel::runTwin(tree, {.caption = "modern C++: Vantrel"});
}
