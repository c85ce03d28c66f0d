// The smallest work a twin can run: a root and one leaf per entry of the budget.
#include <string>
#include <string_view>

#include <vantrel/twin.h>

struct Flat {
  int entries = 0;

  void fill(int budget) { entries = budget; }
  std::string find(std::string_view name) const { return name == "a" && entries > 0 ? "C:\\a" : ""; }
  void release() { entries = 0; }
  void list(vantrel::ListBox& box) const {
    box.add("C: (LIST)");
    for (int i = 0; i < entries; ++i) {
      box.add("  a");
    }
  }
};

int main() {
  Flat work;
  return vantrel::runTwin(work, {.caption = "consumer"});
}
