#include "suite/analysis/ratios.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <tuple>
#include <utility>

#include "suite/analysis/estimates.h"
#include "suite/run/metrics.h"
#include "suite/stats/rank_tests.h"
#include "suite/util/number_text.h"

namespace suite {

namespace {

// The edition's place in the table; after it, in the given order, for one the table does not have.
std::size_t tableRank(std::span<const BenchRow> rows, std::span<const Edition> table, std::size_t index) {
  // A row under another allocator stands where its edition does.
  const auto it = std::ranges::find(table, rows[index].edition.name, &Edition::name);
  return it != table.end() ? static_cast<std::size_t>(it - table.begin()) : table.size() + index;
}

RatioKind kindOf(const BenchRow& a, const BenchRow& b) {
  if (a.allocator != b.allocator) {
    return RatioKind::Allocator;
  }
  if (a.name == b.name) {
    return RatioKind::Repeat;
  }
  if (isReferenceOf(a.edition, b.edition) || isReferenceOf(b.edition, a.edition)) {
    return RatioKind::Reference;
  }
  return a.edition.family == b.edition.family ? RatioKind::Design : RatioKind::Family;
}

// Among the rows of one allocator: a reference compares only with its own edition and with the floor;
// editions compare as two designs of one family or two families of one design.
bool sameAllocatorRelated(const Edition& a, const Edition& b) {
  if (a.name == b.name) {
    return true;
  }
  const bool aReference = a.family == "reference";
  const bool bReference = b.family == "reference";
  if (aReference && bReference) {
    return (a.design == "floor") != (b.design == "floor");
  }
  if (aReference || bReference) {
    return isReferenceOf(a, b) || isReferenceOf(b, a);
  }
  return (a.family == b.family) != (a.design == b.design);
}

}  // namespace

std::vector<RatioPair> ratioPairs(std::span<const BenchRow> rows, std::span<const Edition> table) {
  std::vector<RatioPair> pairs;
  // Families are compared in their fixed precedence; everything else follows the table.
  const auto rank = [&](std::size_t index) {
    return std::pair(familyPrecedence(rows[index].edition.family), tableRank(rows, table, index));
  };
  const auto before = [&](std::size_t i, std::size_t j) {
    return std::pair(rank(i), i) < std::pair(rank(j), j);
  };
  // The first row of each allocator: what the added editions are held against.
  std::map<Allocator, std::size_t> firsts;
  const std::optional<Edition> floor = floorReference();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    firsts.try_emplace(rows[i].allocator, i);
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = i + 1; j < rows.size(); ++j) {
      const auto& a = rows[i];
      const auto& b = rows[j];
      if (b.edition.added && a.allocator == b.allocator && firsts.at(a.allocator) == i && a.name != b.name) {
        pairs.push_back({RatioKind::Added, j, i});
        continue;
      }
      // Rows of two allocators compare only as one edition under another allocator against the system's.
      const bool related = a.allocator == b.allocator
                               ? sameAllocatorRelated(a.edition, b.edition)
                               : a.edition.name == b.edition.name &&
                                     (a.allocator == Allocator::System || b.allocator == Allocator::System);
      // The references already compare with the floor by design.
      const auto isFloor = [&](const BenchRow& row) { return floor && row.edition.name == floor->name; };
      if (!related && a.allocator == b.allocator && isFloor(a) != isFloor(b) &&
          (isFloor(a) ? b : a).edition.family != floor->family) {
        pairs.push_back({RatioKind::Floor, isFloor(a) ? j : i, isFloor(a) ? i : j});
        continue;
      }
      if (!related) {
        continue;
      }
      auto [numerator, denominator] =
          a.allocator != b.allocator ? (b.allocator == Allocator::System ? std::pair(i, j) : std::pair(j, i))
                                     : (before(i, j) ? std::pair(i, j) : std::pair(j, i));
      // An added edition stands above the line against every edition of ours, as in added / first.
      if (rows[denominator].edition.added && !rows[numerator].edition.added) {
        std::swap(numerator, denominator);
      }
      pairs.push_back({kindOf(a, b), numerator, denominator});
    }
  }
  std::ranges::sort(pairs, [&](const RatioPair& x, const RatioPair& y) {
    const auto key = [&](const RatioPair& p) {
      return std::tuple(p.kind, rank(p.numerator), p.numerator, rank(p.denominator), p.denominator);
    };
    return key(x) < key(y);
  });
  return pairs;
}

std::string ratioWithInterval(const RatioEstimate& ratio) {
  std::string text = ratioText(ratio.median);
  if (ratio.interval) {
    text += ' ';
    text += intervalWithConfidence(*ratio.interval, ratioText);
  }
  return text;
}

std::optional<RatioEstimate> ratioEstimate(const BenchResult& result, const RatioPair& pair, Metric metric) {
  std::map<std::size_t, const RunRecord*> numerators;
  std::map<std::size_t, const RunRecord*> denominators;
  for (const auto& run : result.runs) {
    if (run.warmup || !run.ok()) {
      continue;
    }
    if (run.row == pair.numerator) {
      numerators[run.round] = &run;
    } else if (run.row == pair.denominator) {
      denominators[run.round] = &run;
    }
  }
  std::vector<double> ratios;
  std::vector<double> differences;
  for (const auto& [round, numerator] : numerators) {
    const auto denominator = denominators.find(round);
    if (denominator == denominators.end()) {
      continue;
    }
    const double below = value(*denominator->second, metric);
    if (below != 0) {
      const double above = value(*numerator, metric);
      ratios.push_back(above / below);
      differences.push_back(above - below);
    }
  }
  const auto middle = median(ratios);
  if (!middle) {
    return std::nullopt;
  }
  // One round is no test: its one sign is as likely either way, whatever the two editions take.
  return RatioEstimate{
      ratios.size(),
      *middle,
      medianInterval(ratios),
      ratios.size() > 1 ? signedRankPValue(differences) : std::nullopt,
      leastSignedRankPValue(differences),
      static_cast<std::size_t>(std::ranges::count_if(differences, [](double d) { return d != 0; }))};
}

namespace {

// Each kind's name in exports and reports, and what it sets over what, for a legend.
struct KindInfo {
  RatioKind kind;
  std::string_view name;
  std::string_view meaning;
};

constexpr std::array<KindInfo, 7> kKinds{{
    {RatioKind::Design, "design", "two designs of one family, object over plain"},
    {RatioKind::Family, "family", "two families of one design, in the order kestle, ostra, merrow"},
    {RatioKind::Added, "added", "an edition of an edition file over the first edition named"},
    {RatioKind::Reference, "reference", "an edition over its reference program, its work written by hand"},
    {RatioKind::Repeat, "repeat", "an edition over itself run again: what noise alone gives"},
    {RatioKind::Allocator, "allocator", "an edition under another allocator over itself under the system's"},
    {RatioKind::Floor, "floor", "an edition over the floor, the least the work can take"},
}};

const KindInfo& kindInfo(RatioKind kind) {
  return *std::ranges::find(kKinds, kind, &KindInfo::kind);
}

}  // namespace

std::string ratioKindName(RatioKind kind) {
  return std::string(kindInfo(kind).name);
}

std::string ratioKindMeaning(RatioKind kind) {
  return std::string(kindInfo(kind).meaning);
}

std::string ratioLabel(const BenchResult& result, const RatioPair& pair) {
  return result.settings.label(pair.numerator) + " / " + result.settings.label(pair.denominator);
}

}  // namespace suite
