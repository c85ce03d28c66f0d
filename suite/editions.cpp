#include "suite/editions.h"

#include <algorithm>
#include <array>

namespace suite {

namespace {

constexpr PhaseFunctions kOstraPhases{"TVTForm::FillTree", "TVTForm::FindPath", "TVTForm::ResetRoot"};

constexpr std::array kEditions{
    Edition{.name = "ostra-oop",
            .family = "ostra",
            .design = "oop",
            .format = ReportFormat::MinutesSeconds,
            .phaseFunctions = kOstraPhases},
    Edition{.name = "ostra-plain",
            .family = "ostra",
            .design = "plain",
            .format = ReportFormat::MinutesSeconds,
            .phaseFunctions = kOstraPhases},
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
