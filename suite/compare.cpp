/*
 * Reads exported benches and judges, row by row and metric by metric, whether the later of two
 * became slower or bigger. readBenchFile parses the JSON and readBenchRecord converts it to scaled
 * samples; compare pairs rows by their command and gives each metric a verdict; comparisonText
 * renders the outcome. Reading reports faults as a string in the variant, while the later steps
 * rely on what it set up: every row holds samples for every metric.
 */
#include "suite/compare.h"

#include <algorithm>
#include <fstream>

#include "suite/estimates.h"
#include "suite/numbers.h"
#include "suite/rank_tests.h"
#include "suite/table.h"

namespace suite {

namespace {

using nlohmann::json;

// What two benches must share for their timings to be compared, by where the export keeps it.
constexpr std::pair<const char*, const char*> kContextFields[] = {
    {"/machine/cpu_model", "CPU"},
    {"/machine/logical_cpus", "number of processors"},
    {"/machine/scaling_governor", "CPU governor"},
    {"/build/compiler", "compiler"},
    {"/build/build_type", "build type"},
    {"/build/sanitized", "sanitizer build"},
    {"/build/ld_preload", "allocator (LD_PRELOAD)"},
    {"/settings/pinned_cpus", "pinned processors"},
};

// A missing field and an empty string both read "none"; other strings are quoted, and numbers and
// booleans appear as JSON writes them.
std::string shown(const json& value) {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    return text.empty() ? "none" : "\"" + text + "\"";
  }
  return value.is_null() ? "none" : value.dump();
}

std::vector<double> scaledTimes(const json& values, double scale) {
  std::vector<double> out;
  for (const auto& value : values) {
    out.push_back(value.get<double>() * scale);
  }
  return out;
}

// The pointer leads into record.rows, so it holds only while that vector is unchanged. If a
// command appears twice, the first row is taken.
const BenchRecord::Row* findRow(const BenchRecord& record, const std::string& command) {
  const auto it = std::ranges::find(record.rows, command, &BenchRecord::Row::command);
  return it == record.rows.end() ? nullptr : &*it;
}

// Where some row has too few runs for any p-value below the significance, which leaves every change of
// it "no change": the sentence saying so and what would do; empty otherwise.
std::string unreachableNote(const Comparison& comparison, const BenchRecord& before, const BenchRecord& after,
                            double significance) {
  // The largest of the least reachable p-values, over the changes that have one; sizes remembers
  // its run counts for the message. In the exact two-sided test 3 runs against 3 can reach 2/20 =
  // 0.1 at best, so at a significance of 0.05 no difference between them could ever count.
  double worst = 0;
  std::pair<std::size_t, std::size_t> sizes;
  for (const auto& change : comparison.changes) {
    const auto* old = findRow(before, change.command);
    const auto* now = findRow(after, change.command);
    if (!change.pValue || old == nullptr || now == nullptr) {
      continue;
    }
    const std::string key(info(change.metric).key);
    const std::size_t m = old->samples.at(key).size();
    const std::size_t n = now->samples.at(key).size();
    if (const double least = leastRankSumPValue(m, n); least > worst) {
      worst = least;
      sizes = {m, n};
    }
  }
  // compare needs a p-value strictly below the significance, so a least value equal to it is still
  // out of reach and gets the note. With no p-value at all, worst stays 0 and nothing is said.
  if (worst < significance) {
    return {};
  }
  return "With " + std::to_string(sizes.first) + " and " + std::to_string(sizes.second) +
         " runs no p-value can fall below " + shortNumber(significance) + " (the least is " +
         pValueText(worst) + "), so no change of them counts;\n" +
         std::to_string(rankSumCountFor(significance)) + " runs on each side can reach it.\n";
}

}  // namespace

bool Comparison::anyRegression() const {
  return std::ranges::any_of(changes,
                             [](const Change& change) { return change.verdict == Verdict::Regressed; });
}

std::string verdictText(Verdict verdict) {
  switch (verdict) {
    case Verdict::Improved:
      return "improved";
    case Verdict::Regressed:
      return "regressed";
    case Verdict::NoChange:
      return "no change";
    case Verdict::NoData:
      return "no data";
  }
  return {};
}

std::variant<BenchRecord, std::string> readBenchRecord(const json& exported, std::string name) {
  const auto fault = [&](const std::string& what) {
    return name + " is not a vantrel bench export: " + what;
  };
  // contains comes before operator[], which on a const json must not be given a missing key.
  if (!exported.is_object() || !exported.contains("schema_version") ||
      !exported["schema_version"].is_number_integer()) {
    return fault("it has no schema_version");
  }
  const auto version = exported["schema_version"].get<int>();
  if (version < 1 || version > 2) {
    return name + " is of schema version " + std::to_string(version) + ", which this vantrel does not know";
  }
  BenchRecord record;
  record.name = name;
  record.context = exported.value("context", json::object());
  record.date = record.context.value("date", std::string());
  if (!exported.contains("results") || !exported["results"].is_array()) {
    return fault("it has no results");
  }
  // at() and get() throw on a missing key or a wrong type. Caught here, one bad row rejects the
  // whole export with the library's message, and the half-filled record is dropped.
  try {
    for (const auto& result : exported["results"]) {
      BenchRecord::Row row;
      row.command = result.at("command").get<std::string>();
      for (const auto& metric : metricInfos()) {
        const std::string key(metric.key);
        // Peak memory lies beside the phases and is divided by 1024, so 2048 KiB becomes 2; times
        // are multiplied by 1000, so 0.25 becomes 250.
        if (metric.metric == Metric::PeakResident) {
          row.samples[key] = scaledTimes(result.at("peak_rss_kib").at("values"), 1.0 / 1024);
        } else {
          row.samples[key] = scaledTimes(result.at("phases").at(key).at("times"), 1000);
        }
      }
      record.rows.push_back(std::move(row));
    }
  } catch (const json::exception& error) {
    return fault(error.what());
  }
  return record;
}

std::variant<BenchRecord, std::string> readBenchFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return "cannot read " + path;
  }
  // With exceptions turned off, bad input gives a discarded value instead of throwing.
  const json exported = json::parse(in, nullptr, false);
  if (exported.is_discarded()) {
    return path + " is not JSON";
  }
  return readBenchRecord(exported, path);
}

Comparison compare(const BenchRecord& before, const BenchRecord& after, const CompareSettings& settings) {
  Comparison comparison;
  for (const auto& [pointer, label] : kContextFields) {
    const json::json_pointer at(pointer);
    const json old = before.context.contains(at) ? before.context[at] : json(nullptr);
    const json now = after.context.contains(at) ? after.context[at] : json(nullptr);
    // Null and the empty string count as the same: an export without ld_preload matches one where
    // it is "", but differs from one that names a library.
    if (old != now && !(old.is_null() && now == json("")) && !(now.is_null() && old == json(""))) {
      comparison.contextWarnings.push_back(std::string("the ") + label + " differs: " + shown(old) + " in " +
                                           before.name + ", " + shown(now) + " in " + after.name);
    }
  }
  for (const auto& row : before.rows) {
    if (findRow(after, row.command) == nullptr) {
      comparison.onlyBefore.push_back(row.command);
    }
  }
  for (const auto& row : after.rows) {
    const auto* old = findRow(before, row.command);
    if (old == nullptr) {
      comparison.onlyAfter.push_back(row.command);
      continue;
    }
    for (const auto& metric : metricInfos()) {
      const std::string key(metric.key);
      const auto& was = old->samples.at(key);
      const auto& now = row.samples.at(key);
      // NoData stands until both sides prove to have a median; the empty fields are filled below.
      Change change{row.command, metric.metric, median(was), median(now), {}, {}, {}, Verdict::NoData};
      if (change.before && change.after) {
        // A ratio to zero has no value, so the change stays empty and prints as a dash. Otherwise
        // 200 to 230 gives 230 / 200 - 1 = 0.15.
        if (*change.before != 0) {
          change.change = *change.after / *change.before - 1;
        }
        change.interval = changeInterval(was, now);
        change.pValue = rankSumPValue(was, now);
        change.verdict = Verdict::NoChange;
        // Both tests must pass: p below the significance, and the whole interval beyond the
        // threshold. With a threshold of 0.02 an interval from 0.03 to 0.08 is a regression, one
        // from 0.01 to 0.08 is no change. Positive means worse, since the metrics are times and
        // memory.
        if (change.pValue && *change.pValue < settings.significance && change.interval) {
          if (change.interval->low > settings.noiseThreshold) {
            change.verdict = Verdict::Regressed;
          } else if (change.interval->high < -settings.noiseThreshold) {
            change.verdict = Verdict::Improved;
          }
        }
      }
      comparison.changes.push_back(change);
    }
  }
  return comparison;
}

// The records and settings should be the ones compare() was given: the text quotes the thresholds
// and looks up run counts in the records again.
std::string comparisonText(const Comparison& comparison, const BenchRecord& before, const BenchRecord& after,
                           const CompareSettings& settings) {
  const auto dated = [](const BenchRecord& record) {
    return record.name + (record.date.empty() ? "" : " (" + record.date + ")");
  };
  std::string out;
  for (const auto& warning : comparison.contextWarnings) {
    out += "warning: " + warning + "\n";
  }
  if (!comparison.contextWarnings.empty()) {
    out += "\n";
  }
  out += "vantrel compare: " + dated(before) + " to " + dated(after) + "\n\n";
  Table table({"Edition", "Metric", "Old", "New", "Change", "95% CI", "p", "Verdict"},
              {Align::Left, Align::Left, Align::Right, Align::Right, Align::Right, Align::Left, Align::Right,
               Align::Left});
  std::string last;
  // operator[] adds a zero for a verdict that never came up, so the totals below can read any of
  // them.
  std::map<Verdict, std::size_t> counts;
  for (const auto& change : comparison.changes) {
    const auto& metric = info(change.metric);
    const auto optional = [](const std::optional<double>& value, auto format) {
      return value ? format(*value) : std::string("–");
    };
    // The name is printed only on the first line of a group, which works because compare() appends
    // all metrics of a row together.
    table.addRow({change.command == last ? std::string() : change.command,
                  std::string(metric.label) + " [" + std::string(metric.unit) + "]",
                  optional(change.before, measureText), optional(change.after, measureText),
                  optional(change.change, signedPercentText),
                  change.interval ? intervalWithConfidence(*change.interval, signedPercentText) : "–",
                  optional(change.pValue, pValueText), verdictText(change.verdict)});
    last = change.command;
    ++counts[change.verdict];
  }
  out += table.render();
  out += '\n';
  out += std::to_string(counts[Verdict::Improved]) + " improved, " +
         std::to_string(counts[Verdict::Regressed]) + " regressed, " +
         std::to_string(counts[Verdict::NoChange]) + " no change";
  if (counts[Verdict::NoData] > 0) {
    out += ", " + std::to_string(counts[Verdict::NoData]) + " no data";
  }
  out += ".\nA change counts when its p-value (Mann-Whitney U of the two sets of runs) is below " +
         shortNumber(settings.significance) + "\nand its whole interval lies beyond ±" +
         percentText(settings.noiseThreshold) + ".\n";
  out += unreachableNote(comparison, before, after, settings.significance);
  for (const auto& command : comparison.onlyBefore) {
    out += command + " is only in " + before.name + "\n";
  }
  for (const auto& command : comparison.onlyAfter) {
    out += command + " is only in " + after.name + "\n";
  }
  return out;
}

}  // namespace suite
