// The program's version, carried in an ELF note that `readelf -n` shows: a packaging-metadata note
// (owner "FDO", type 0xcafe1a7e), whose text is JSON. File and product version 1.0.0.1, in the language
// German (Germany), 0x0407, with code page 1252.
#include <cstdint>

namespace {

constexpr char kMetadata[] =
    R"json({"type":"deb","name":"kestle-oop","version":"1.0.0.1","fileVersion":"1.0.0.1",)json"
    R"json("productVersion":"1.0.0.1","language":"0407","languageName":"German (Germany)","codePage":1252})json";

constexpr std::uint32_t Padded(std::uint32_t size) {
  return (size + 3) / 4 * 4;
}

struct Note {
  std::uint32_t nameSize;
  std::uint32_t descriptionSize;
  std::uint32_t type;
  char name[4];
  char description[Padded(sizeof kMetadata)];
};

constexpr Note MakeNote() {
  Note note{4, sizeof kMetadata, 0xcafe1a7e, {'F', 'D', 'O', '\0'}, {}};
  for (std::uint32_t i = 0; i < sizeof kMetadata; ++i) {
    note.description[i] = kMetadata[i];
  }
  return note;
}

[[gnu::used, gnu::section(".note.package"), gnu::aligned(4)]] const Note kVersionNote = MakeNote();

}  // namespace
