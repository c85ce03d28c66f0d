#include "merrow/window.h"

#include "components/format.h"
#include "components/show_message.h"

TForm1* Form1 = nullptr;

namespace {

constexpr int kListingBudget = 100;
constexpr int kPasses = 10;
constexpr int kBenchBudget = 100000;
constexpr int kMissingSearches = 20;

// Made once, so that the timed searches build no texts of their own.
struct Search {
  String label;
  String name;
};
const Search kSearches[] = {
    {"Search a: ", "a"}, {"Search ax: ", "ax"}, {"Search axv: ", "axv"}, {"Search axve: ", "axve"}};
// Generated names are lowercase: no entry has it, so each search visits the whole tree.
const String kMissingName = "X";

}  // namespace

TForm1::TForm1(TComponent* Owner) : TForm(Owner, "TForm1") {
  Root = nullptr;
}

void TForm1::Publish(FormBinder& binder) {
  TForm::Publish(binder);
  binder.Part("bCreateTree", bCreateTree);
  binder.Part("bBenchCreate", bBenchCreate);
  binder.Part("ListBox1", ListBox1);
  binder.Handler("bCreateTreeClick", [this](TObject* Sender) { bCreateTreeClick(Sender); });
  binder.Handler("bBenchCreateClick", [this](TObject* Sender) { bBenchCreateClick(Sender); });
  binder.Handler("FormDestroy", [this](TObject* Sender) { FormDestroy(Sender); });
}

void TForm1::FormDestroy(TObject*) {
  // The form goes right after, so Root is left as it is.
  delete Root;
}

void TForm1::AddLine(String text) {
  ListBox1->Items.Add(text);
}

void TForm1::bCreateTreeClick(TObject*) {
  ListBox1->Clear();
  ResetRoot();
  FillTree(kListingBudget);
  ListTree(Root, 1);
  ResetRoot();
}

// Readings, differences and sums are unsigned 32-bit counts: a difference stays right when the clock
// wraps between its two readings.
void TForm1::bBenchCreateClick(TObject*) {
  ListBox1->Clear();
  ListBox1->Update();
  DWORD construction = 0;
  DWORD find = 0;
  DWORD destruction = 0;
  ResetRoot();
  const DWORD start = timeGetTime();
  for (int pass = 1; pass <= kPasses; ++pass) {
    DWORD t = timeGetTime();
    FillTree(kBenchBudget);
    construction += timeGetTime() - t;

    t = timeGetTime();
    for (const Search& search : kSearches) {
      AddLine(search.label + FindPath(Root, search.name));
    }
    for (int i = 0; i < kMissingSearches; ++i) {
      FindPath(Root, kMissingName);
    }
    find += timeGetTime() - t;

    ListBox1->Update();

    t = timeGetTime();
    ResetRoot();
    destruction += timeGetTime() - t;
  }
  const DWORD total = timeGetTime() - start;
  String report;
  report += "Time:\t\t";
  report += FormatMillis(total);
  report += "\nfor Construction:\t";
  report += FormatMillis(construction);
  report += "\nfor Destruction:\t";
  report += FormatMillis(destruction);
  report += "\nfor Find:\t\t";
  report += FormatMillis(find);
  ShowMessage(report);
}

String TForm1::FormatMillis(DWORD ms) {
  const DWORD hours = ms / 3600000;
  const DWORD minutes = ms % 3600000 / 60000;
  const DWORD seconds = ms % 60000 / 1000;
  const DWORD millis = ms % 1000;
  // Every part fits an int: the hours of 2^32 - 1 milliseconds are 1193.
  return Sprintf("%.2d:%.2d:%.2d.%.3d", static_cast<int>(hours), static_cast<int>(minutes),
                 static_cast<int>(seconds), static_cast<int>(millis));
}
