/*
 * Checks reading JSON under a depth limit and writing JSON whose texts may hold bytes that are not
 * UTF-8. parseJson returns the value or a cause as text; dumpJson must produce valid JSON where
 * the library's own dump throws.
 */
#include "suite/util/json_text.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace suite {
namespace {

using nlohmann::json;

// A depth of 2 gives "[[]]".
std::string nested(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST(ParseJson, RefusesNestingDeeperThanAskedBeforeItIsBuilt) {
  // Arrays and objects count alike: 15 brackets around one object make 16 levels, which passes.
  // Brackets inside a text do not count. The unclosed million is refused for its depth, not its
  // syntax, so the limit acts before the end is reached.
  const struct {
    const char* name;
    std::string text;
    std::string cause;  // empty: parsed
  } cases[] = {
      {"as deep as allowed", nested(16), ""},
      {"objects as deep as allowed", std::string(15, '[') + "{\"a\":1}" + std::string(15, ']'), ""},
      {"one level more", nested(17), "nests deeper than 16 levels"},
      {"an object one level more", std::string(16, '[') + "{}" + std::string(16, ']'),
       "nests deeper than 16 levels"},
      {"a hundred thousand", nested(100000), "nests deeper than 16 levels"},
      {"a million, unclosed", std::string(1000000, '['), "nests deeper than 16 levels"},
      {"a million in a field", "{\"context\":" + nested(1000000) + "}", "nests deeper than 16 levels"},
      {"brackets in a text", "{\"a\":\"" + std::string(100, '[') + "\"}", ""},
      {"not JSON", "{ not json", "is not JSON"},
      {"a NUL byte", std::string("{\"a\":1}\0", 8), "is not JSON"},
  };
  for (const auto& c : cases) {
    const auto parsed = parseJson(c.text, 16);
    if (c.cause.empty()) {
      // The text after << is evaluated only when the check fails, so std::get does not throw on a
      // parsed value.
      EXPECT_TRUE(std::holds_alternative<json>(parsed)) << c.name << ": " << std::get<std::string>(parsed);
    } else {
      ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.name;
      EXPECT_EQ(std::get<std::string>(parsed), c.cause) << c.name;
    }
  }
}

TEST(DumpJson, WritesLatin1BytesInTextsAndKeysAsTheirCodePoints) {
  const json value = {{"ld_preload", "/opt/caf\xE9/libmimalloc.so"},
                      {"errors", {"showed an error: Speicher ersch\xF6pft.", "ok \xE2\x86\x92"}},
                      {"h\xF6st", 1}};
  // The lone E9 and F6 bytes are not UTF-8, which the library refuses to write.
  EXPECT_THROW(static_cast<void>(value.dump()), json::type_error);
  const auto text = dumpJson(value);
  const auto back = json::parse(text);
  EXPECT_EQ(back["ld_preload"], "/opt/caf\xC3\xA9/libmimalloc.so");
  EXPECT_EQ(back["errors"][0], "showed an error: Speicher ersch\xC3\xB6pft.");
  // The arrow was valid UTF-8 already and must not be converted a second time.
  EXPECT_EQ(back["errors"][1], "ok \xE2\x86\x92");
  EXPECT_EQ(back["h\xC3\xB6st"], 1);
  const json plain = {{"a", 1}};
  // For plain ASCII the result is the library's own, indent included.
  EXPECT_EQ(dumpJson(plain, 2), plain.dump(2));
}

}  // namespace
}  // namespace suite
