#include "components/show_message.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "components/application.h"
#include "test_form.h"
#include "tests/support/form_session.h"

namespace {

using nlohmann::json;

TEST(ShowMessage, ShowsItsExactTextTitledWithTheApplicationsTitle) {
  const String savedTitle = Application->Title;
  Application->Title = "Ostra \xA7 title";
  TTestForm::Message = "Time:\t\t00:00:01.000\r\nfor Find:\t\xB5s\r\n";
  TTestForm* form = nullptr;
  const std::vector<json> out = support::RunSession("press bShow\nread ListBox1\ndismiss\n", form);
  // Restored before the first ASSERT, which leaves the test on failure and would otherwise keep
  // the changed title for later tests.
  Application->Title = savedTitle;
  ASSERT_EQ(out.size(), 5U);
  EXPECT_EQ(out[1], (json{{"event", "message"},
                          {"kind", "information"},
                          {"title", "Ostra \u00a7 title"},
                          {"text", "Time:\t\t00:00:01.000\r\nfor Find:\t\u00b5s\r\n"}}));
  EXPECT_EQ(out[2]["reply"], "read") << "the box is modal: the handler waits while other commands are taken";
  EXPECT_EQ(out[3], (json{{"reply", "dismiss"}, {"ok", true}}));
  EXPECT_EQ(out[4], (json{{"reply", "press"}, {"ok", true}, {"control", "bShow"}}));
}

}  // namespace
