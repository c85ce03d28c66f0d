// The tree operations of the dialog.
#include <cstdlib>
#include <ctime>

#include "kestle/dialog.h"

void CVantrelDlg::ResetRoot() {
  if (m_pRoot != nullptr) {
    delete m_pRoot;
  }
  m_pRoot = nullptr;
}

void CVantrelDlg::FillTree(int count) {
  // An existing root is kept, so filling again without ResetRoot adds to the old tree.
  if (m_pRoot == nullptr) {
    m_pRoot = new CListEntry("C:");
  }
  m_nRemaining = count;
  // The seed changes once a second, so two fills within the same second draw the same random
  // sequence.
  srand(static_cast<unsigned>(time(nullptr)));
  while (m_nRemaining > 0) {
    GrowLevel(m_pRoot, 1);
  }
}

void CVantrelDlg::GrowLevel(CListEntry* list, int level) {
  const int count = rand() % 25 + 1;
  for (int i = 1; i <= count; ++i) {
    --m_nRemaining;
    const int length = rand() % 8 + 1;
    framework::String name;
    for (int letter = 0; letter < length; ++letter) {
      name += static_cast<char>('a' + rand() % 26);
    }
    // At level 1 one draw in ten makes a sub-list, at level 3 one in thirty, so deep nesting grows
    // ever rarer.
    if (rand() % (level * 10) >= 1) {
      list->AddEntry(name);
    } else {
      GrowLevel(list->AddNode(name), level + 1);
    }
    // Only exactly 0 ends the level: a sub-list that took the last unit leaves the budget below 0.
    if (m_nRemaining == 0) {
      break;
    }
  }
}

void CVantrelDlg::ListTree(CSingleEntry* entry, int level) {
  framework::String indent;
  for (int i = 1; i < level; ++i) {
    indent += "  ";
  }
  AddLine(indent + entry->GetText());
  // Asks for children until the first null; a leaf answers null at index 0, so the same loop
  // serves both kinds.
  for (int index = 0;; ++index) {
    CSingleEntry* const child = entry->GetEntry(index);
    if (child == nullptr) {
      break;
    }
    ListTree(child, level + 1);
  }
}

framework::String CVantrelDlg::FindPath(CListEntry* root, framework::String name) {
  CSingleEntry* const found = root->Find(name);
  if (found != nullptr) {
    return found->EntryPath();
  }
  return framework::String();
}
