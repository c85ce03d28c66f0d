/*
 * Checks the folder list built from a folder of .conf files followed by fixed defaults, in which a
 * folder named twice keeps its first place.
 */
#include "suite/system/loader_folders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/fake_twins.h"

namespace suite {
namespace {

using testing::FakeTwinDir;

TEST(LoaderFolders, ConfiguredFoldersInNameOrderThenTheDebianDefaultsEachOnce) {
  FakeTwinDir config;  // any scratch folder
  // /usr/lib is a default too, but is listed here first and so comes third, not last. The relative
  // path is dropped.
  std::ofstream(config.path() / "b.conf") << "# a comment\n\n  /opt/b/lib  \nrelative/lib\n/usr/lib\n";
  std::ofstream(config.path() / "a.conf") << "/opt/a/lib # after a path\r\n";
  // The name does not end in .conf, so the file is not read.
  std::ofstream(config.path() / "c.conf.disabled") << "/opt/c/lib\n";
  const std::vector<std::filesystem::path> expected{"/opt/a/lib",
                                                    "/opt/b/lib",
                                                    "/usr/lib",
                                                    "/usr/local/lib/x86_64-linux-gnu",
                                                    "/lib/x86_64-linux-gnu",
                                                    "/usr/lib/x86_64-linux-gnu",
                                                    "/usr/local/lib",
                                                    "/lib"};
  EXPECT_EQ(loaderFolders(config.path(), "x86_64-linux-gnu"), expected);
  // Without configuration or an architecture name the three plain defaults remain, now with
  // /usr/lib at the end.
  EXPECT_EQ(loaderFolders(config.path() / "missing", ""),
            (std::vector<std::filesystem::path>{"/usr/local/lib", "/lib", "/usr/lib"}));
}

}  // namespace
}  // namespace suite
