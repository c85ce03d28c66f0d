// The benchmark window of both Ostra programs: one button lists a small random tree, the other times
// ten fills, searches and releases of a large one and reports the sums. The tree operations are
// defined per program, each with its own entries (edition_entries.h, found through the program's
// include directory).
#pragma once

#include "components/clock.h"
#include "components/controls.h"
#include "components/form.h"
#include "components/text.h"
#include "edition_entries.h"

class TVTForm : public TForm {
 public:
  explicit TVTForm(TComponent* Owner);
  // Frees the root still held, so that nothing of the tree outlives the window.
  ~TVTForm() override;

  TButton* bCreateTree = nullptr;
  TButton* bBenchCreate = nullptr;
  TListBox* ListBox1 = nullptr;

  void bCreateTreeClick(TObject* Sender);
  void bBenchCreateClick(TObject* Sender);

 protected:
  void Publish(FormBinder& binder) override;

 private:
  // Tests and benchmarks reach the tree operations through it.
  friend class TVTFormPeer;

  // Appends `text` as the last line of ListBox1.
  void AddLine(const String& text);

  // Releases the tree, if any, and leaves a fresh empty root "C:".
  void ResetRoot();
  // Sets FRemaining to `count` and grows random entries under FRoot until it is no longer above 0.
  void FillTree(int count);
  // One step of growth: 1 to 25 children of `list`, sub-lists grown at once; `level` is 1 under the root.
  void GrowLevel(TListEntry* list, int level);
  // Writes `entry` and everything below it, one AddLine per entry; `level` is 1 for the root.
  void ListTree(TListedEntry* entry, int level);
  // The path of the first entry named `name` that this program's search reaches, or the empty text.
  String FindPath(TListEntry* root, const String& name);

  int FRemaining = 0;
  TListEntry* FRoot = nullptr;
};

// The main window, set by Application->CreateForm.
extern TVTForm* VTForm;

// One line of the report: `label` padded to 25, a tab, the span as minutes:seconds:milliseconds, CR LF.
String PhaseLine(const String& label, TDateTime time);
