/*
 * Builds the text shown for a finished or interrupted bench: a heading, a table with one line per
 * edition and metric, notes, a table of ratios, and the failed runs. benchSummary writes these in
 * order and leaves to the helpers above it the parts that need their own pass over runs, rows or
 * ratios. While the first table fills, flags and counters record which marks and gaps it contains,
 * and they decide which explanations appear below it. A helper with nothing to report returns
 * empty text, so its result is appended without a check.
 */
#include "suite/output/summary_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <vector>

#include "suite/analysis/apart_runs.h"
#include "suite/analysis/estimates.h"
#include "suite/analysis/ratios.h"
#include "suite/run/interference.h"
#include "suite/run/metrics.h"
#include "suite/stats/rank_tests.h"
#include "suite/util/number_text.h"
#include "suite/util/table.h"

namespace suite {

namespace {

// Only a count of exactly 1 takes the singular, so 0 gives "0 runs".
std::string plural(std::size_t count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string header(const BenchResult& result) {
  const auto& settings = result.settings;
  // result.rounds counts the measured rounds completed, which a reached target or an interrupt can
  // leave below settings.runs; the limit itself is named only where the target was missed.
  std::string out = "vantrel bench: " + plural(result.rounds, "run", "runs") + " of each edition";
  if (settings.targetPrecision) {
    const std::string target = "±" + percentText(*settings.targetPrecision);
    out += result.reachedPrecision ? " (every interval within " + target + ")"
                                   : " (not every interval within " + target + " by --runs " +
                                         std::to_string(settings.runs) + ")";
  }
  out += " after " + plural(settings.warmup, "warm-up", "warm-ups") + ", each in a fresh process\n";
  out += "Rounds in a shuffled order (--seed " + std::to_string(settings.seed) + ")";
  // No processors in the settings means that the twins were not pinned, and the heading then says
  // nothing of them.
  if (!settings.cpus.empty()) {
    std::string cpus;
    for (const auto cpu : settings.cpus) {
      if (!cpus.empty()) {
        cpus += ',';
      }
      cpus += std::to_string(cpu);
    }
    out += (settings.cpus.size() == 1 ? ", every twin on processor " : ", every twin on processors ") + cpus;
  }
  return out + "\n";
}

// "a, b and c".
std::string listed(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The first item is tested before the last, so a single item gets no " and ". For three items
    // the separators are none, ", " and " and ".
    out += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  }
  return out;
}

// The rows whose phases are the whole milliseconds of a report.
std::string millisecondRows(const BenchResult& result) {
  std::vector<std::string> rows;
  for (std::size_t e = 0; e < result.settings.rows.size(); ++e) {
    // A row without a single total is passed over before its resolution is asked for, so an
    // edition whose runs all failed is not named here.
    if (!samples(result, e, Metric::Total).empty() && wholeMillisRow(result, e)) {
      rows.push_back(result.settings.label(e));
    }
  }
  if (rows.empty()) {
    return {};
  }
  return "Millisecond resolution (the reports' whole milliseconds, from twins that write no trace of\ntheir "
         "clock readings): " +
         listed(rows) + ".\n";
}

// The runs that other work took the processor from, and those run again for it.
std::string interferenceNotes(const BenchResult& result) {
  const auto& settings = result.settings;
  std::string out;
  std::map<std::string, std::size_t> repeats;
  // The map sorts by name, which would put "run 10" before "run 2"; this list keeps the order in
  // which the repeats happened.
  std::vector<std::string> repeatedOrder;
  // result.repeated holds the attempts that were replaced by a later one, so the number of entries
  // under a name is how many times that run was made again.
  for (const auto& run : result.repeated) {
    const auto name = runName(settings, run);
    if (repeats[name]++ == 0) {
      repeatedOrder.push_back(name);
    }
  }
  if (!repeatedOrder.empty()) {
    out += "Run again, interfered with (--repeat-interfered " + std::to_string(settings.repeatInterfered) +
           "):\n";
    for (const auto& name : repeatedOrder) {
      const auto times = repeats[name];
      out += "  " + name + (times == 1 ? ", once" : ", " + std::to_string(times) + " times") + "\n";
    }
  }
  // A bench beside a busy loop has every run interfered with: the first few tell it, the exports hold all.
  constexpr std::size_t kListed = 8;
  std::string interfered;
  std::size_t found = 0;
  // result.runs holds the last attempt of each run. One listed here was therefore still interfered
  // with after whatever repeats it was allowed.
  for (const auto& run : result.runs) {
    if (run.warmup) {
      continue;
    }
    // found rises for each interfered run, also past the limit, because && reaches the increment
    // only when there is a share. With 11 such runs, eight are listed and the closing line says
    // "and 3 more, of 11".
    if (const auto share = interference(run); share && ++found <= kListed) {
      interfered += "  " + runName(settings, run) + ": " + interferenceText(*share) + "\n";
    }
  }
  if (found > kListed) {
    interfered += "  and " + std::to_string(found - kListed) + " more, of " + std::to_string(found) +
                  " (every one in the exports)\n";
  }
  if (!interfered.empty()) {
    out += "Interfered runs, a timed phase more than " + percentText(kInterferedShare) +
           " of its time off the processor:\n" + interfered;
    out += "Other programs may have interfered: rerun on a quiet machine, ";
    // The advice follows the settings used: pinning is proposed only to a bench that was not
    // pinned, and repeating only to one that did not repeat.
    out += settings.cpus.empty() ? "pin the twins to a free\nprocessor (--pin)"
                                 : "pin the twins to processors\nno other work runs on";
    out += settings.repeatInterfered == 0 ? ", or run such runs again (--repeat-interfered 2).\n" : ".\n";
  }
  return out;
}

// Where some ratios cannot reach a p-value below the significance: which, from how many rounds whose two
// runs differ (a round whose runs tie tells nothing of which is faster), and what helps.
std::string tooFewRoundsNote(const BenchResult& result) {
  const auto& settings = result.settings;
  std::string rows;
  bool tied = false;
  for (const auto& pair : ratioPairs(settings.rows)) {
    // The metrics of this ratio out of reach, gathered by their counts so that alike ones share a line.
    struct Counts {
      std::size_t apart;
      std::size_t rounds;
      double least;
      std::vector<std::string> metrics;
    };
    std::vector<Counts> found;
    for (const auto metric : kComparedMetrics) {
      const auto ratio = ratioEstimate(result, pair, metric);
      // A least p-value equal to the significance counts as out of reach, since the note speaks of
      // p below it. Ratios without an estimate are left out, as they have no counts to show.
      if (!ratio || ratio->leastPValue < settings.significance) {
        continue;
      }
      // Fewer rounds apart than rounds in all means that some tied. One such metric is enough to
      // change the advice for the whole note.
      tied = tied || ratio->apart < ratio->rounds;
      // Metrics share a line only when both counts match: 4 of 5 and 5 of 5 rounds apart stay on
      // two lines. The least p-value shown is that of the group's first metric.
      const auto same = std::ranges::find_if(
          found, [&](const Counts& c) { return c.apart == ratio->apart && c.rounds == ratio->rounds; });
      const std::string label(metricInfo(metric).label);
      if (same == found.end()) {
        found.push_back({ratio->apart, ratio->rounds, ratio->leastPValue, {label}});
      } else {
        same->metrics.push_back(label);
      }
    }
    for (const auto& counts : found) {
      // Holds only when all compared metrics fell into this one group; the list of their names is
      // then replaced by "every metric".
      const bool every = counts.metrics.size() == std::size(kComparedMetrics);
      rows += "  ";
      rows += ratioLabel(result, pair);
      if (every) {
        rows += ", every metric";
      } else {
        rows += ' ';
        rows += listed(counts.metrics);
      }
      rows += ": " + std::to_string(counts.apart) + " of " + plural(counts.rounds, "round", "rounds") +
              " apart, p " + pValueText(counts.least) + " at the least\n";
    }
  }
  if (rows.empty()) {
    return {};
  }
  // This is the number of rounds whose runs differ, not of rounds run. With ties, --runs set to
  // that number could still fall short, so the tied wording asks for more runs or a finer clock
  // instead.
  const std::string needed = std::to_string(signedRankCountFor(settings.significance));
  return "Too few rounds for p below " + shortNumber(settings.significance) + ": it takes " + needed +
         " whose two runs differ " +
         (tied ? "(more --runs, or twins that\ntrace their clock, whose runs seldom tie):\n"
               : "(--runs " + needed + " or more):\n") +
         rows;
}

}  // namespace

std::string benchSummary(const BenchResult& result) {
  const auto& settings = result.settings;
  std::string out = header(result) + "\n";

  const std::string confidence = confidenceText(kConfidence);
  Table table({"Edition", "Metric", "Runs", "Median", confidence + " CI", "±", "", "MAD", "Mean ± σ",
               "Min … Max", "Outliers"},
              {Align::Left, Align::Left, Align::Right, Align::Right, Align::Left, Align::Right, Align::Left,
               Align::Right, Align::Right, Align::Right, Align::Left});
  bool anyWide = false;
  bool anyShort = false;
  bool anyWithout = false;
  bool anyTooFewForOutliers = false;
  std::size_t withOutliers = 0;
  std::size_t measured = 0;
  for (std::size_t e = 0; e < settings.rows.size(); ++e) {
    bool first = true;
    for (const auto& metric : metricInfos()) {
      const std::string label = std::string(metric.label) + " [" + std::string(metric.unit) + "]";
      const auto found = estimate(result, e, metric.metric);
      // The edition's label stands on its first metric line only. The flag is cleared before the
      // check for an estimate, so a first metric without runs still carries the label.
      const std::string edition = first ? settings.label(e) : std::string();
      first = false;
      if (!found) {
        table.addRow({edition, label, "0", "–", "–", "–", "", "–", "–", "–"});
        continue;
      }
      // measured counts lines that have an estimate, and withOutliers those of them with at least
      // one outlier, however many. Together they give the note's "found in 3 of 12 metrics".
      ++measured;
      withOutliers += found->outliers.total() > 0 ? 1 : 0;
      const bool wide = found->isWide(wideMark(settings));
      anyWide = anyWide || wide;
      const auto& interval = found->interval;
      // Too few runs for the usual confidence still give an interval, but a weaker one, whose own
      // confidence is then shown beside it. A missing interval is a separate case with its own
      // note.
      anyShort = anyShort || (interval && interval->confidence < kConfidence);
      anyWithout = anyWithout || !interval;
      anyTooFewForOutliers = anyTooFewForOutliers || found->summary.count < kFewestForOutliers;
      table.addRow({edition, label, std::to_string(found->summary.count), measureText(found->summary.median),
                    interval ? intervalWithConfidence(*interval, measureText) : "–",
                    interval ? percentText(found->halfWidthShare()) : "–", wide ? "!" : "",
                    measureText(found->summary.mad), meanText(found->summary), rangeText(found->summary),
                    describeOutliers(found->outliers)});
    }
  }
  out += table.render();
  out += "\n" + confidence +
         " CI: the order-statistic interval of the median, whatever the distribution; ±: how far it\n"
         "reaches from the median.\n";
  if (anyShort) {
    out += "A share after an interval: fewer than " + std::to_string(fewestRunsFor(kConfidence)) +
           " runs allow no " + confidence +
           " one, and [min, max] holds the median\nwith the confidence shown.\n";
  }
  if (anyWithout) {
    out += "Fewer than 3 runs give no interval.\n";
  }
  out +=
      "MAD: the median absolute deviation. Mean ± σ: the runs' mean and standard deviation; Min … Max:\n"
      "their range.\n";
  if (anyTooFewForOutliers) {
    out += "Outliers are counted from " + std::to_string(kFewestForOutliers) + " runs.\n";
  }
  // The mark has two meanings. Without a target it is explained by the fixed kWideInterval, with
  // one by the target the user set, so the two notes exclude each other.
  if (anyWide && !settings.targetPrecision) {
    out += "!: an interval reaching further than ±" + percentText(kWideInterval) +
           "; more --runs narrow it, and --target-precision " + fixed(kWideInterval * 100, 0) +
           " runs\nuntil none does.\n";
  } else if (anyWide) {
    out += "!: an interval reaching further than the target, ±";
    out += percentText(*settings.targetPrecision);
    // Marks can remain although the target was reached, because it is checked for the target
    // metrics only; naming those keeps the mark from seeming to contradict the heading.
    if (result.reachedPrecision) {
      std::vector<std::string> held;
      for (const auto metric : targetMetrics(settings)) {
        held.emplace_back(metricInfo(metric).label);
      }
      out += "; the target holds for " + listed(held) + " only";
    }
    out += ".\n";
  }
  // An interrupted bench is left out: it stopped before using up its --runs, so saying that the
  // target was not reached in that many rounds would be false.
  if (settings.targetPrecision && !result.reachedPrecision && result.interruptedBy == 0) {
    out += "The target precision ±";
    out += percentText(*settings.targetPrecision);
    out += " was not reached in --runs ";
    out += std::to_string(settings.runs);
    // More rounds help only where the measurement is fine enough. Targets that its resolution
    // rules out are listed each with its reason, followed by a remedy other than a larger --runs.
    const auto unreachable = unreachableTargets(result, *settings.targetPrecision);
    if (unreachable.empty()) {
      out +=
          " rounds; a larger --runs, a looser --target-precision or a quieter\nmachine may reach it (the "
          "exit status stays 0).\n";
    } else {
      out += " rounds; measured too coarsely to reach it:\n";
      for (const auto& target : unreachable) {
        out += "  " + unreachableText(result, target) + "\n";
      }
      auto remedy = unreachableRemedy(result, unreachable);
      // The remedy opens a sentence here, hence the capital. front() needs a text that is not
      // empty, and toupper needs the cast because a negative char would be undefined behaviour.
      remedy.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(remedy.front())));
      out += remedy + " (the exit status stays 0).\n";
    }
  }
  if (withOutliers > 0) {
    out +=
        "Outliers: beyond Tukey's fences (mild 1.5, severe 3 interquartile ranges, the range at least\n"
        "the resolution measured), found in " +
        std::to_string(withOutliers) + " of " + plural(measured, "metric", "metrics") +
        ": they describe the runs, and chance\nalone gives some in most benches.\n";
  }
  // The number of times judged is stated with the significance because the test covers the whole
  // bench at once, not each edition by itself.
  if (const auto apart = apartRuns(result); !apart.empty()) {
    out += "Apart from the others, by Grubbs' test of " + plural(apartJudged(result), "time", "times") +
           " at " + percentText(kApartSignificance) + " over the whole bench:\n";
    for (const auto& run : apart) {
      out += "  " + apartText(result, run) + "\n";
    }
  }
  out += interferenceNotes(result);
  out += millisecondRows(result);

  // A bench whose rows form no pair, such as one with a single edition, ends its tables here and
  // gets neither the p-value note nor the one on too few rounds.
  const auto pairs = ratioPairs(settings.rows);
  if (!pairs.empty()) {
    Table ratios({"Ratio (median of the per-round ratios)", "Metric", "Ratio [" + confidence + " CI]", "p"},
                 {Align::Left, Align::Left, Align::Left, Align::Right});
    for (const auto& pair : pairs) {
      bool first = true;
      for (const auto metric : kComparedMetrics) {
        const std::string name =
            first ? ratioLabel(result, pair) + " (" + ratioKindName(pair.kind) + ")" : std::string();
        first = false;
        const auto ratio = ratioEstimate(result, pair, metric);
        // Two gaps are kept apart: without an estimate both cells are dashes, while a ratio that
        // has no p-value still shows its value and interval.
        if (!ratio) {
          ratios.addRow({name, std::string(metricInfo(metric).label), "–", "–"});
          continue;
        }
        ratios.addRow({name, std::string(metricInfo(metric).label), ratioWithInterval(*ratio),
                       ratio->pValue ? pValueText(*ratio->pValue) : "–"});
      }
    }
    out += '\n';
    out += ratios.render();
    out += "\np: Wilcoxon's signed-rank test of the paired runs; below ";
    out += shortNumber(settings.significance);
    out += ", a difference as clear is unlikely\nbetween two editions that take the same time.\n";
    out += tooFewRoundsNote(result);
  }

  std::string failures;
  // Warm-ups are in result.runs too, so a failed one is listed although it enters no figure. A run
  // that is not ok must carry an error, which is dereferenced without a check.
  for (const auto& run : result.runs) {
    if (!run.ok()) {
      failures += "  " + runName(settings, run) + ": " + *run.error + "\n";
    }
  }
  if (!failures.empty()) {
    out += "\nFailed runs:\n" + failures;
  }
  return out;
}

}  // namespace suite
