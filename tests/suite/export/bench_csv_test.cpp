/*
 * Renders the shared small run as CSV, splits the text into lines and compares whole rows, so a
 * column that is added, dropped or moved fails here.
 */
#include "suite/export/bench_csv.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/small_run.h"

namespace suite {
namespace {

using testing::smallRun;

TEST(BenchCsv, OneRowPerRunWithTheCauseQuoted) {
  std::istringstream csv(benchCsv(smallRun()));
  std::vector<std::string> rows;
  for (std::string row; std::getline(csv, row);) {
    rows.push_back(row);
  }
  // The header and six runs, warm-ups and the failed run included.
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(
      rows[0],
      "edition,family,design,run,warmup,ok,error,total_ms,construction_ms,destruction_ms,find_ms,wall_ms,"
      "cpu_ms,peak_rss_kib,user_ms,system_ms,exit_code,start_s,allocator,construction_instructions,find_"
      "instructions,destruction_instructions");
  EXPECT_EQ(
      rows[3],
      "ostra-oop,ostra,oop,1,false,true,,1100,800,100,200,1200.000,1080.000,20480,900.000,180.000,0,2.400,"
      "system,,,");
  // A failed run still fills its columns: inner quotes are doubled, unmeasured figures stay empty,
  // and the start and allocator remain.
  EXPECT_EQ(
      rows[6],
      "ostra-plain,ostra,plain,2,false,false,\"killed by signal 11 (Segmentation fault), \"\"quoted\"\"\""
      ",,,,,,,,,,,0.000,system,,,");
}

}  // namespace
}  // namespace suite
