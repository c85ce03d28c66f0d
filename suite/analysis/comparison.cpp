/*
 * Pairs the rows of two benches and judges, figure by figure, whether the newer runs differ by
 * more than noise. comparisonFault can refuse a pairing beforehand from names and settings alone;
 * compare does not repeat those checks and just sets unpaired rows aside. Both pair rows through
 * partner(), so they agree on what belongs together. compare gathers its verdicts in a Comparison,
 * from which the gate's result and the messages are derived, and the text functions format single
 * changes. Each Change that compare makes points into the constant table kFigures, so it can be
 * copied freely.
 */
#include "suite/analysis/comparison.h"

#include <algorithm>
#include <array>

#include "suite/analysis/estimates.h"
#include "suite/run/metrics.h"
#include "suite/stats/rank_tests.h"
#include "suite/util/number_text.h"

namespace suite {

namespace {

using nlohmann::json;

// What two benches must share for their timings to be compared, by where the export keeps it, and how
// a difference is told.
struct ContextField {
  const char* pointer;
  const char* label;
  // The verb that agrees with the label: the plural "pinned processors" takes "differ".
  const char* differs;
};
constexpr ContextField kContextFields[] = {
    {"/machine/cpu_model", "CPU", "differs"},
    {"/machine/logical_cpus", "number of processors", "differs"},
    {"/machine/scaling_governor", "CPU governor", "differs"},
    {"/build/compiler", "compiler", "differs"},
    {"/build/build_type", "build type", "differs"},
    {"/build/sanitized", "sanitizer build", "differs"},
    {"/build/ld_preload", "allocator (LD_PRELOAD)", "differs"},
    {"/settings/pinned_cpus", "pinned processors", "differ"},
};

// The two flags are `time` and `instructions`, in that order. Peak RSS has neither, so the default
// gate passes over it. The order here is the order of a row's changes, and a new figure needs the
// array size raised too.
constexpr std::array<ComparedFigure, 10> kFigures{{
    {"construction", "Construction", "ms", true, false},
    {"destruction", "Destruction", "ms", true, false},
    {"find", "Find", "ms", true, false},
    {"total", "Total", "ms", true, false},
    {"wall", "Wall", "ms", true, false},
    {"cpu", "CPU", "ms", true, false},
    {"peak_rss", "Peak RSS", "MiB", false, false},
    {"construction_instructions", "Construction instructions", "M", false, true},
    {"find_instructions", "Find instructions", "M", false, true},
    {"destruction_instructions", "Destruction instructions", "M", false, true},
}};

// Null and the empty string both read "none". Other strings are quoted, so the text "8" can be
// told from the number 8.
std::string shown(const json& value) {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    return text.empty() ? "none" : "\"" + text + "\"";
  }
  return value.is_null() ? "none" : value.dump();
}

// The pointer leads into `record.rows` and holds only as long as that vector is left alone.
const ExportedBench::Row* findRow(const ExportedBench& record, const std::string& command) {
  const auto it = std::ranges::find(record.rows, command, &ExportedBench::Row::command);
  return it == record.rows.end() ? nullptr : &*it;
}

bool contains(std::span<const std::string> names, const std::string& name) {
  return std::ranges::find(names, name) != names.end();
}

std::string listed(std::span<const std::string> names) {
  std::string out;
  for (const auto& name : names) {
    out += (out.empty() ? "" : ", ") + name;
  }
  return out.empty() ? "none" : out;
}

std::vector<std::string> rowNames(const ExportedBench& record) {
  std::vector<std::string> names;
  for (const auto& row : record.rows) {
    names.push_back(row.command);
  }
  return names;
}

// The old row that `newRow` is compared with: the one a match names, else the one of its name unless a
// match takes that elsewhere; empty when none.
std::string partner(std::span<const std::string> oldRows, const std::string& newRow,
                    const CompareSettings& settings) {
  // The first match that names the new row decides. If its old row does not exist, the result is
  // empty, without falling back to the row's own name.
  for (const auto& [old, now] : settings.matches) {
    if (now == newRow) {
      return contains(oldRows, old) ? old : std::string();
    }
  }
  // With the match a=b, old row a belongs to new row b. A new row a that no match names is then
  // left without a partner, so old a is not compared twice.
  const bool takenByAMatch =
      std::ranges::any_of(settings.matches, [&](const auto& m) { return m.first == newRow; });
  return !takenByAMatch && contains(oldRows, newRow) ? newRow : std::string();
}

bool compares(const ComparedFigure& figure, bool instructions) {
  return !figure.instructions || instructions;
}

}  // namespace

std::span<const ComparedFigure> comparedFigures() {
  return kFigures;
}

const ComparedFigure* findFigure(std::string_view key) {
  const auto it = std::ranges::find(kFigures, key, &ComparedFigure::key);
  return it == kFigures.end() ? nullptr : &*it;
}

bool CompareSettings::gates(const ComparedFigure& figure) const {
  // A given gate replaces the default instead of adding to it: naming just "peak_rss" leaves the
  // times ungated.
  if (gate.empty()) {
    return figure.time || figure.instructions;
  }
  return std::ranges::find(gate, figure.key) != gate.end();
}

std::string Change::rowName() const {
  return baseline == command ? command : baseline + " → " + command;
}

bool Comparison::anyRegression() const {
  // An ungated figure keeps its Regressed verdict but does not count here.
  return std::ranges::any_of(
      changes, [](const Change& change) { return change.gated && change.verdict == Verdict::Regressed; });
}

std::string Comparison::nothingToCompare() const {
  // Must come before the check for data: none_of is true of an empty list and would blame missing
  // runs where no rows were paired.
  if (changes.empty()) {
    return "nothing to compare: no row of " + beforeName + " matches one of " + afterName +
           " (pair rows whose names differ with --match OLD=NEW)";
  }
  // Only gated figures count, so data in ungated figures alone is still nothing to compare.
  const auto withData = [](const Change& change) { return change.gated && change.before && change.after; };
  if (std::ranges::none_of(changes, withData)) {
    return "nothing to compare: every matched row is \"no data\" in the gated figures (no successful run "
           "on one side)";
  }
  return {};
}

std::vector<std::string> Comparison::notCompared() const {
  std::vector<std::string> rows;
  for (const auto& row : onlyBefore) {
    rows.push_back(row + " is in " + beforeName + " but not in " + afterName + ": it is not compared");
  }
  // Takes the changes one row at a time. This relies on compare appending all figures of a row
  // together; interleaved rows would be split into several groups and could be reported more than
  // once.
  for (auto change = changes.begin(); change != changes.end();) {
    const auto end = std::find_if(change, changes.end(),
                                  [&](const Change& other) { return other.command != change->command; });
    const bool gated = std::any_of(change, end, [](const Change& each) { return each.gated; });
    const auto withData = [](const Change& each) { return !each.gated || (each.before && each.after); };
    if (gated && !std::all_of(change, end, withData)) {
      // When both sides lack data, the new bench is the one named.
      const bool newLacks =
          std::any_of(change, end, [](const Change& each) { return each.gated && !each.after; });
      rows.push_back(change->rowName() + " has no successful run in " + (newLacks ? afterName : beforeName) +
                     ": it is not compared");
    }
    // `end` lies past `change`, whose command equals itself, so the loop moves on each time.
    change = end;
  }
  return rows;
}

std::string comparisonFault(const ExportedBench& before, const std::string& afterName,
                            std::span<const std::string> afterRows, bool afterCountsInstructions,
                            const CompareSettings& settings) {
  // Comes first so that the gate check below can let `afterCountsInstructions` speak for both
  // sides.
  if (before.countsInstructions != afterCountsInstructions) {
    const auto& counted = before.countsInstructions ? before.name : afterName;
    const auto& timed = before.countsInstructions ? afterName : before.name;
    return counted + " counts instructions under callgrind and " + timed +
           " is timed: their figures cannot be compared";
  }
  const auto oldRows = rowNames(before);
  std::vector<std::string> oldSeen;
  std::vector<std::string> newSeen;
  for (const auto& [old, now] : settings.matches) {
    const std::string match = "--match " + old + "=" + now;
    if (!contains(oldRows, old)) {
      return match + ": " + before.name + " has no row " + old + " (its rows: " + listed(oldRows) + ")";
    }
    if (!contains(afterRows, now)) {
      return match + ": " + afterName + " has no row " + now + " (its rows: " + listed(afterRows) + ")";
    }
    // Old and new names are kept apart, so a=b and b=a can stand together and swap two rows, while
    // a=b and a=c fail at the second.
    if (contains(oldSeen, old) || contains(newSeen, now)) {
      return match + ": each row can be matched once";
    }
    oldSeen.push_back(old);
    newSeen.push_back(now);
  }
  for (const auto& key : settings.gate) {
    const auto* figure = findFigure(key);
    if (figure == nullptr) {
      std::vector<std::string> known;
      for (const auto& each : kFigures) {
        known.emplace_back(each.key);
      }
      return "--gate: unknown figure \"" + key + "\" (known: " + listed(known) + ")";
    }
    if (!compares(*figure, afterCountsInstructions)) {
      return "--gate " + key +
             ": instructions are compared only where both benches count them "
             "(--count instructions)";
    }
  }
  // A match that passed the checks above already pairs its rows, so this is reached when no match
  // was given and no name is shared.
  if (std::ranges::none_of(afterRows,
                           [&](const auto& row) { return !partner(oldRows, row, settings).empty(); })) {
    return "nothing to compare: no row of " + before.name + " (" + listed(oldRows) + ") matches one of " +
           afterName + " (" + listed(afterRows) + "); pair rows whose names differ with --match OLD=NEW";
  }
  return {};
}

std::string_view testName(ChangeTest test) {
  return test == ChangeTest::RankSum ? "Mann-Whitney U" : "Student's t of log medians";
}

std::string_view testDescription(ChangeTest test) {
  return test == ChangeTest::RankSum ? "Mann-Whitney U of the two sets of runs"
                                     : "Student's t of the recorded benches' medians";
}

double judgedThreshold(const Change& change, const CompareSettings& settings) {
  // With a noise threshold of 0.02 and a clock step worth 0.05 of the smaller median, the change
  // is judged by 0.05.
  return std::max(settings.noiseThreshold, change.resolutionThreshold);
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

std::string figureLabel(const ComparedFigure& figure) {
  return std::string(figure.label) + " [" + std::string(figure.unit) + "]";
}

std::string thresholdText(double threshold) {
  return "±" + shortNumber(threshold * 100) + "%";
}

namespace {

// ", 80%" after an interval that holds less than the confidence asked for; empty otherwise.
std::string shortfall(const Interval& interval) {
  // The text brings its own leading space and parentheses, so callers append it directly after the
  // interval.
  if (interval.confidence >= kConfidence) {
    return {};
  }
  std::string text = " (";
  text += percentText(interval.confidence);
  return text + ")";
}

// Only a value above 0 gets a sign here; 0 stays bare.
std::string signedMeasure(double value) {
  auto text = measureText(value);
  return value > 0 ? text.insert(0, 1, '+') : text;
}

}  // namespace

std::string changeIntervalText(const Interval& interval, double threshold) {
  // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) about a chain of operator+ that starts
  // with a literal.
  std::string text = "[";
  // Both signs of the threshold are passed, since either end of the interval may lie close to
  // either bound.
  text += signedPercentBeside(interval.low, {threshold, -threshold});
  text += ", ";
  text += signedPercentBeside(interval.high, {threshold, -threshold});
  text += ']';
  return text + shortfall(interval);
}

std::string changeText(const Change& change) {
  if (change.change) {
    return signedPercentText(*change.change);
  }
  // compare falls back on the ratio of the medians when there is no estimate, so two medians
  // without a change mean an old median of 0.
  return change.before && change.after ? "from 0" : "–";
}

std::string judgedIntervalText(const Change& change, double threshold) {
  // The share's interval takes precedence; compare fills `shift` only where there is none. The
  // shift is in the figure's unit, so `threshold`, a share, plays no part in its text.
  if (change.interval) {
    return changeIntervalText(*change.interval, threshold);
  }
  if (!change.shift) {
    return "–";
  }
  std::string text = "[";
  text += signedMeasure(change.shift->low);
  text += ", ";
  text += signedMeasure(change.shift->high);
  text += "] ";
  text += change.figure->unit;
  return text + shortfall(*change.shift);
}

Comparison compare(const ExportedBench& before, const ExportedBench& after, const CompareSettings& settings) {
  Comparison comparison;
  comparison.settings = settings;
  comparison.beforeName = before.name;
  comparison.beforeDate = before.date;
  comparison.afterName = after.name;
  comparison.afterDate = after.date;
  for (const auto& [pointer, label, differs] : kContextFields) {
    const json::json_pointer at(pointer);
    // A field that an export lacks is read as null. The lookup is guarded by contains because a
    // const json cannot add the missing key.
    const json old = before.context.contains(at) ? before.context[at] : json(nullptr);
    const json now = after.context.contains(at) ? after.context[at] : json(nullptr);
    // Null and the empty string count as equal: an export without the field and one that holds ""
    // for it give no warning.
    if (old != now && !(old.is_null() && now == json("")) && !(now.is_null() && old == json(""))) {
      comparison.contextWarnings.push_back(std::string("the ") + label + " " + differs + ": " + shown(old) +
                                           " in " + before.name + ", " + shown(now) + " in " + after.name);
    }
  }
  const auto oldRows = rowNames(before);
  std::vector<std::string> paired;
  const bool instructions = before.countsInstructions && after.countsInstructions;
  for (const auto& row : after.rows) {
    const auto oldName = partner(oldRows, row.command, settings);
    if (oldName.empty()) {
      comparison.onlyAfter.push_back(row.command);
      continue;
    }
    // Keeps the old name, which a match may make different from the new one; the last loop finds
    // the unpaired old rows by it.
    paired.push_back(oldName);
    // Not null: partner() returns a name only when it is among the old rows.
    const auto* old = findRow(before, oldName);
    for (const auto& figure : kFigures) {
      if (!compares(figure, instructions)) {
        continue;
      }
      const std::string key(figure.key);
      // A figure without samples becomes an empty list. Unless both sides have a median, the block
      // below is skipped and the verdict stays NoData.
      const auto was = old->samples.contains(key) ? old->samples.at(key) : std::vector<double>{};
      const auto now = row.samples.contains(key) ? row.samples.at(key) : std::vector<double>{};
      Change change;
      change.baseline = oldName;
      change.command = row.command;
      change.figure = &figure;
      change.before = median(was);
      change.after = median(now);
      change.gated = settings.gates(figure);
      change.leastPValue = leastRankSumPValue(was.size(), now.size());
      if (change.before && change.after) {
        change.change = changeEstimate(was, now);
        // An old run of 0 has no ratio to the new ones; the medians' still tells how far the change went.
        if (!change.change && *change.before != 0) {
          // Old runs of 0, 100 and 110 against a new median of 120 give 120 / 100 - 1 = 0.2.
          change.change = *change.after / *change.before - 1;
        }
        change.interval = changeInterval(was, now);
        change.pValue = rankSumPValue(was, now);
        // One step of the coarser side's clock, in the figure's unit.
        const auto step = [&](const ExportedBench::Row& side) {
          const auto found = side.resolution.find(key);
          return found == side.resolution.end() ? 0.0 : found->second;
        };
        const double coarsest = std::max(step(*old), step(row));
        // Of the smaller median, whose runs one step moves the most.
        const double least = *change.after > 0 ? std::min(*change.before, *change.after) : *change.before;
        if (least > 0) {
          // A step of 1 with medians of 50 and 40 gives 1 / 40 = 0.025, which outweighs a noise
          // threshold of 0.02.
          change.resolutionThreshold = coarsest / least;
        }
        // An old run of 0 leaves the share without a bound: the shift is judged in the figure's unit, the
        // threshold the same share of the old median, and at least one step.
        double threshold = judgedThreshold(change, settings);
        std::optional<Interval> judged = change.interval;
        if (!change.interval) {
          change.shift = shiftInterval(was, now);
          judged = change.shift;
          // From here the threshold is in the figure's unit, like the shift: an old median of 100,
          // a noise threshold of 0.02 and a step of 1 give max(2, 1) = 2. With an old median of 0,
          // the step alone remains.
          threshold = std::max(settings.noiseThreshold * *change.before, coarsest);
        }
        change.verdict = Verdict::NoChange;
        // A small p-value is not enough: the whole interval must clear the threshold. At 0.02, an
        // interval from 0.03 to 0.10 has regressed, while one from 0.01 to 0.30 is no change, and
        // so is one that starts at exactly 0.02.
        if (change.pValue && *change.pValue < settings.significance && judged) {
          if (judged->low > threshold) {
            change.verdict = Verdict::Regressed;
          } else if (judged->high < -threshold) {
            change.verdict = Verdict::Improved;
          }
        }
      }
      // Added even without data, since notCompared and nothingToCompare look for such changes.
      comparison.changes.push_back(change);
    }
  }
  for (const auto& row : before.rows) {
    if (!contains(paired, row.command)) {
      comparison.onlyBefore.push_back(row.command);
    }
  }
  return comparison;
}

}  // namespace suite
