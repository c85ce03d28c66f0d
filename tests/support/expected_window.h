// What the benchmark windows of the Ostra and Merrow programs show alike, as their window tests check
// it: the controls of the form description, the form's properties, the search lines of a bench and the
// headless twin's listing. Each family's window test gives what differs (positions, caption, the
// listing's root line).
#pragma once

#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "components/controls.h"
#include "tests/support/form_session.h"
#include "tests/support/protocol_lines.h"
#include "tests/support/twin_run.h"

namespace support {

struct ControlCase {
  const char* name;
  const char* kind;
  std::string caption;  // not checked when empty
  int left, top, width, height;
  int tabOrder;  // not checked when below 0
};

// The window `form` loads, through the display's list of controls: exactly the `expected` ones, and the
// window's caption once it is ready.
template <class F>
void ExpectLayout(F*& form, std::span<const ControlCase> expected, std::string_view caption) {
  FormSession session(form, "controls\nclose\n");
  session.Run();
  const std::vector<nlohmann::json> replies = session.Replies("controls");
  ASSERT_EQ(replies.size(), 1u);
  const nlohmann::json& controls = replies[0].at("controls");
  for (const ControlCase& c : expected) {
    const auto found = std::find_if(controls.begin(), controls.end(), [&](const nlohmann::json& control) {
      return control.at("name") == c.name;
    });
    ASSERT_NE(found, controls.end()) << c.name;
    EXPECT_EQ(found->at("kind"), c.kind) << c.name;
    EXPECT_EQ(found->at("left"), c.left) << c.name;
    EXPECT_EQ(found->at("top"), c.top) << c.name;
    EXPECT_EQ(found->at("width"), c.width) << c.name;
    EXPECT_EQ(found->at("height"), c.height) << c.name;
    if (c.tabOrder >= 0) {
      EXPECT_EQ(found->at("tabOrder"), c.tabOrder) << c.name;
    }
    if (!c.caption.empty()) {
      EXPECT_EQ(found->at("caption"), c.caption) << c.name;
    }
  }
  EXPECT_EQ(controls.size(), expected.size());
  const std::vector<nlohmann::json> ready = session.Events("ready");
  ASSERT_EQ(ready.size(), 1u);
  EXPECT_EQ(ready[0].at("caption"), std::string(caption));
}

// The properties both form descriptions give the window beyond its controls' places.
template <class F>
void ExpectFormProperties(const F& form) {
  EXPECT_EQ(form.Color, clBtnFace);
  EXPECT_EQ(form.PixelsPerInch, 96);
  EXPECT_EQ(form.TextHeight, 13);
  EXPECT_FALSE(form.OldCreateOrder);
  EXPECT_EQ(std::string(form.Font.Name.View()), "MS Sans Serif");
  EXPECT_EQ(form.Font.Height, -11);
  EXPECT_EQ(form.Font.Color, clWindowText);
  EXPECT_FALSE(form.Font.Bold || form.Font.Italic || form.Font.Underline || form.Font.StrikeOut);
  EXPECT_EQ(form.ListBox1->ItemHeight, 13);
  EXPECT_EQ(std::string(form.bCreateTree->Caption.View()), "bCreateTree (100 Entries)");
  EXPECT_EQ(std::string(form.bBenchCreate->Caption.View()), "bBenchCreate (1 Mio Calls)");
}

inline constexpr const char* kSearchLabels[] = {"Search a: ", "Search ax: ", "Search axv: ", "Search axve: "};

// The name that the search line with `label` looks for: "axv" for "Search axv: ".
inline std::string SearchedName(std::string_view label) {
  return std::string(label.substr(7, label.size() - 9));
}

// The 40 lines of a bench, ten passes of the four searches: each its label, then nothing or the path of
// an entry of that name below the root. Counts the lines that hold the label alone into `labelAlone`, if
// given.
inline void ExpectSearchLines(const std::vector<std::string>& lines, int* labelAlone = nullptr) {
  ASSERT_EQ(lines.size(), 40u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string label = kSearchLabels[i % 4];
    ASSERT_EQ(lines[i].substr(0, label.size()), label) << "line " << i;
    const std::string path = lines[i].substr(label.size());
    const std::string name = SearchedName(label);
    if (path.empty()) {
      if (labelAlone != nullptr) {
        ++*labelAlone;
      }
      continue;
    }
    EXPECT_EQ(path.substr(0, 3), "C:\\") << lines[i];
    EXPECT_EQ(path.substr(path.size() - name.size() - 1), "\\" + name) << lines[i];
  }
}

// The headless twin that the build installs, as the runner starts it: ready with `caption`, it lists a
// tree of a hundred entries or more under `rootLine` and ends when closed.
inline void ExpectTwinListsATreeAndEndsWhenClosed(std::string_view program, std::string_view caption,
                                                  const std::string& rootLine) {
  const char* buildDir = std::getenv("VANTREL_BUILD_DIR");
  if (buildDir == nullptr) {
    GTEST_SKIP() << "VANTREL_BUILD_DIR is not set";
  }
  const TwinRun run = RunTwin(buildDir, program, "press bCreateTree\nread ListBox1\nclose\n");
  EXPECT_EQ(run.status, 0) << run.output;
  const std::vector<nlohmann::json>& lines = run.lines;
  ASSERT_EQ(lines.size(), 4u) << run.output;
  EXPECT_EQ(lines[0].at("event"), "ready");
  EXPECT_EQ(lines[0].at("caption"), std::string(caption));
  EXPECT_EQ(lines[1].at("reply"), "press");
  const std::vector<std::string> listing = ReadLines(lines[2]);
  ASSERT_GE(listing.size(), 101u);
  EXPECT_EQ(listing[0], rootLine);
  EXPECT_EQ(lines[3].at("reply"), "close");
}

}  // namespace support
