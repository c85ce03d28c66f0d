// The benchmark window of both Merrow programs: one button lists a small random tree, the other times
// ten fills, searches and releases of a large one with the system's millisecond clock and reports the
// sums. The tree operations are defined per program, each with its own entries (edition_entries.h,
// found through the program's include directory).
#pragma once

#include "components/controls.h"
#include "components/form.h"
#include "components/text.h"
#include "edition_entries.h"
#include "system/timer.h"

class TForm1 : public TForm {
 public:
  explicit TForm1(TComponent* Owner);

  TButton* bCreateTree = nullptr;
  TButton* bBenchCreate = nullptr;
  TListBox* ListBox1 = nullptr;

  void bCreateTreeClick(TObject* Sender);
  void bBenchCreateClick(TObject* Sender);
  // Frees the root still held, so that nothing of the tree outlives the window.
  void FormDestroy(TObject* Sender);

  // `ms` as hours (two digits or more), minutes, seconds and milliseconds: "01:02:03.004".
  static String FormatMillis(DWORD ms);

 protected:
  void Publish(FormBinder& binder) override;

 private:
  // Tests and benchmarks reach the tree operations through it.
  friend class TForm1Peer;

  // Appends `text` as the last line of ListBox1.
  void AddLine(String text);

  // Releases the tree, if any. merrow-oop leaves no root, merrow-plain a fresh empty root "C:".
  void ResetRoot();
  // Sets Remaining to `count`, seeds the generator with the calendar second and grows random entries
  // under Root until Remaining is no longer above 0. merrow-oop makes the root first when there is none.
  void FillTree(int count);
  // One step of growth: 1 to 25 children of `list`, sub-lists grown at once; `level` is 1 under the root.
  void GrowLevel(BListEntry* list, int level);
  // Writes `entry` and everything below it, one AddLine per entry; `level` is 1 for the root.
  void ListTree(BListedEntry* entry, int level);
  // merrow-plain's search: the direct children of `list` first, then each sub-list in turn; merrow-oop's
  // entries search themselves.
  BSingleEntry* FindEntry(BListEntry* list, String name);
  // The path of the first entry named `name` that this program's search reaches, or the empty text.
  String FindPath(BListEntry* list, String name);

  BListEntry* Root = nullptr;
  int Remaining = 0;
};

// The main window, set by Application->CreateForm.
extern TForm1* Form1;
