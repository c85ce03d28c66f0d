/*
 * Runs the window's two buttons: one fills and lists a small tree, the other times repeated fills,
 * searches and releases of a large one. Both handlers work on the shared FRoot through the tree
 * operations. FillTree needs a root to grow under, so ResetRoot comes before it, and a last
 * ResetRoot drops the tree and leaves an empty root behind.
 */
#include "ostra/window.h"

#include <utility>

#include "components/format.h"
#include "components/random.h"
#include "components/show_message.h"
#include "components/time_text.h"

TVTForm* VTForm = nullptr;

namespace {

// Every run draws a different sequence; seeded before the application starts.
const struct SeedGenerator {
  SeedGenerator() noexcept { Randomize(); }
} seedGenerator;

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

// Puts LongTimeFormat back however the line ends.
class SavedTimeFormat {
 public:
  SavedTimeFormat() : saved_(LongTimeFormat) {}
  SavedTimeFormat(const SavedTimeFormat&) = delete;
  SavedTimeFormat& operator=(const SavedTimeFormat&) = delete;
  ~SavedTimeFormat() { LongTimeFormat = std::move(saved_); }

 private:
  String saved_;
};

}  // namespace

TVTForm::TVTForm(TComponent* Owner) : TForm(Owner, "TVTForm") {}

TVTForm::~TVTForm() {
  Free(FRoot);
}

void TVTForm::Publish(FormBinder& binder) {
  TForm::Publish(binder);
  binder.Part("bCreateTree", bCreateTree);
  binder.Part("bBenchCreate", bBenchCreate);
  binder.Part("ListBox1", ListBox1);
  binder.Handler("bCreateTreeClick", [this](TObject* Sender) { bCreateTreeClick(Sender); });
  binder.Handler("bBenchCreateClick", [this](TObject* Sender) { bBenchCreateClick(Sender); });
}

void TVTForm::AddLine(const String& text) {
  ListBox1->Items.Add(text);
}

void TVTForm::bCreateTreeClick(TObject*) {
  ResetRoot();
  ListBox1->Clear();
  FillTree(kListingBudget);
  ListTree(FRoot, 1);
  ResetRoot();
}

void TVTForm::bBenchCreateClick(TObject*) {
  ListBox1->Clear();
  // Gives the first pass its empty root; each later pass starts from the one left by the ResetRoot
  // that ends the pass before.
  ResetRoot();
  TDateTime construction = 0;
  TDateTime destruction = 0;
  TDateTime find = 0;
  const TDateTime start = Now();
  for (int pass = 0; pass < kPasses; ++pass) {
    TDateTime t = Now();
    FillTree(kBenchBudget);
    construction = (Now() - t) + construction;

    t = Now();
    // The find phase covers four searches that may stop early, with the cost of adding their lines
    // to the list box, and then twenty full walks.
    for (const Search& search : kSearches) {
      AddLine(search.label + FindPath(FRoot, search.name));
    }
    for (int i = 0; i < kMissingSearches; ++i) {
      FindPath(FRoot, kMissingName);
    }
    find = (Now() - t) + find;

    // Painting happens between the timed phases, so it counts in the total but in no phase, and
    // the total can exceed their sum.
    ListBox1->Update();

    t = Now();
    ResetRoot();
    destruction = (Now() - t) + destruction;
  }
  const TDateTime total = Now() - start;
  const String report = PhaseLine("Time:", total) + PhaseLine("Construction:", construction) +
                        PhaseLine("Destruction:", destruction) + PhaseLine("Find:", find);
  ShowMessage(report);
}

String PhaseLine(const String& label, TDateTime time) {
  const SavedTimeFormat saved;
  // TimeToStr takes its layout from this global, hence the guard above. "nn" stands for minutes,
  // and hours are not shown: a span of 61 minutes reads 01:00:000.
  LongTimeFormat = "nn:ss:zzz";
  return Format("%-25s\t%s\r\n", {label, TimeToStr(time)});
}
