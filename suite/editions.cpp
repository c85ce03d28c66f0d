/*
 * Keeps a table of editions fixed at compile time; editions() gives a view of it in stored order,
 * and findEdition() searches it by exact, case-sensitive name and returns a copy. The array has
 * static storage, so the view never dangles.
 */
#include "suite/editions.h"

#include <algorithm>
#include <array>

namespace suite {

namespace {

constexpr std::array kEditions{
    Edition{.name = "ostra-oop", .family = "ostra", .design = "oop", .format = ReportFormat::MinutesSeconds},
    Edition{
        .name = "ostra-plain", .family = "ostra", .design = "plain", .format = ReportFormat::MinutesSeconds},
    Edition{.name = "merrow-oop", .family = "merrow", .design = "oop", .format = ReportFormat::HoursMillis},
    Edition{
        .name = "merrow-plain", .family = "merrow", .design = "plain", .format = ReportFormat::HoursMillis},
};

}  // namespace

std::span<const Edition> editions() {
  return kEditions;
}

std::optional<Edition> findEdition(std::string_view name) {
  const auto it = std::ranges::find(kEditions, name, &Edition::name);
  if (it == kEditions.end()) {
    return std::nullopt;
  }
  return *it;
}

}  // namespace suite
