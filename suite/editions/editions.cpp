#include "suite/editions/editions.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <set>
#include <string>

namespace suite {

namespace {

// Row names outlive every Edition that views them: each is made once and kept for the program's life.
std::string_view keptName(std::string name) {
  static std::mutex guard;
  static std::set<std::string, std::less<>> names;
  const std::lock_guard lock(guard);
  return *names.insert(std::move(name)).first;
}

// The window's functions that each family's timed phases call.
constexpr PhaseFunctions kOstraPhases{"TVTForm::FillTree", "TVTForm::FindPath", "TVTForm::ResetRoot"};
constexpr PhaseFunctions kMerrowPhases{"TForm1::FillTree", "TForm1::FindPath", "TForm1::ResetRoot"};
constexpr PhaseFunctions kKestlePhases{"CVantrelDlg::FillTree", "CVantrelDlg::FindPath",
                                       "CVantrelDlg::ResetRoot"};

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
    Edition{.name = "merrow-oop",
            .family = "merrow",
            .design = "oop",
            .format = ReportFormat::HoursMillis,
            .phaseFunctions = kMerrowPhases},
    Edition{.name = "merrow-plain",
            .family = "merrow",
            .design = "plain",
            .format = ReportFormat::HoursMillis,
            .phaseFunctions = kMerrowPhases},
    // A dialog: its controls have ids, not names.
    Edition{.name = "kestle-oop",
            .family = "kestle",
            .design = "oop",
            .format = ReportFormat::HoursMillis,
            .createButton = "1005",
            .benchButton = "1006",
            .listBox = "1003",
            .phaseFunctions = kKestlePhases},
};

// The references count through the same three functions of their engine.
constexpr PhaseFunctions kReferencePhases{"reference::Engine::FillTree", "reference::Engine::FindPath",
                                          "reference::Engine::ResetRoot"};

// Each edition's reference is named "reference-EDITION"; the floor is nobody's.
constexpr std::array kReferences{
    Edition{.name = "reference-ostra-oop",
            .family = "reference",
            .design = "oop",
            .format = ReportFormat::MinutesSeconds,
            .phaseFunctions = kReferencePhases},
    Edition{.name = "reference-ostra-plain",
            .family = "reference",
            .design = "plain",
            .format = ReportFormat::MinutesSeconds,
            .phaseFunctions = kReferencePhases},
    Edition{.name = "reference-merrow-oop",
            .family = "reference",
            .design = "oop",
            .format = ReportFormat::MinutesSeconds,
            .phaseFunctions = kReferencePhases},
    Edition{.name = "reference-merrow-plain",
            .family = "reference",
            .design = "plain",
            .format = ReportFormat::MinutesSeconds,
            .phaseFunctions = kReferencePhases},
    Edition{.name = "reference-kestle-oop",
            .family = "reference",
            .design = "oop",
            .format = ReportFormat::MinutesSeconds,
            .phaseFunctions = kReferencePhases},
    Edition{.name = "reference-floor",
            .family = "reference",
            .design = "floor",
            .format = ReportFormat::MinutesSeconds,
            .phaseFunctions = kReferencePhases},
};

}  // namespace

std::span<const Edition> references() {
  return kReferences;
}

const Edition& floorReference() {
  return kReferences.back();
}

std::span<const Edition> editions() {
  return kEditions;
}

bool isReferenceOf(const Edition& reference, const Edition& edition) {
  constexpr std::string_view kPrefix = "reference-";
  const std::string_view name = reference.name;
  return reference.family == "reference" && edition.family != "reference" && name.starts_with(kPrefix) &&
         name.substr(kPrefix.size()) == edition.programName();
}

std::size_t familyPrecedence(std::string_view family) {
  // The dialog framework against both families of the component library, then the date-time clock's
  // family against the millisecond clock's.
  constexpr std::array<std::string_view, 3> kOrder{"kestle", "ostra", "merrow"};
  return static_cast<std::size_t>(std::ranges::find(kOrder, family) - kOrder.begin());
}

std::optional<Edition> findEdition(std::string_view name) {
  const auto it = std::ranges::find(kEditions, name, &Edition::name);
  if (it == kEditions.end()) {
    return std::nullopt;
  }
  return *it;
}

Edition underAllocator(const Edition& edition, Allocator allocator) {
  Edition row = edition;
  row.allocator = allocator;
  row.program = edition.programName();
  if (allocator != Allocator::System) {
    row.name =
        keptName(std::string(edition.programName()) + "+" + std::string(allocatorInfo(allocator).name));
  }
  return row;
}

}  // namespace suite
