// The resources carried inside the program: dialog template 102, the icon file of group 128, and the
// version note of the built program.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "kestle/resources.h"
#include "system/dialog_template.h"
#include "system/icons.h"
#include "system/resources.h"
#include "tests/support/command_output.h"

namespace {

TEST(KestleResources, DialogTemplate102) {
  const DialogTemplate* const dialog = system_calls::FindDialogTemplate(102);
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(dialog->caption, "Kestle: Vantrel_OOP");
  // The whole style word is compared, so a flag too many fails as well as one missing.
  EXPECT_EQ(dialog->style, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
                               DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS);
  EXPECT_EQ(dialog->exStyle, WS_EX_APPWINDOW);
  EXPECT_STREQ(dialog->typeface, "MS Shell Dlg");
  EXPECT_EQ(dialog->pointSize, 8);
  EXPECT_EQ(dialog->weight, FW_NORMAL);
  EXPECT_FALSE(dialog->italic);
  ASSERT_EQ(dialog->items.size(), 3u);
  const DialogItemTemplate& list = dialog->items[0];
  EXPECT_EQ(list.id, 1003);
  EXPECT_STREQ(list.windowClass, "LISTBOX");
  EXPECT_EQ(list.style & LBS_SORT, 0u) << "lines stay in the order added";
  EXPECT_EQ(list.style,
            WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT);
  // The list box is item 0; subspan(1) leaves the two buttons, which share one style.
  for (const DialogItemTemplate& button : dialog->items.subspan(1)) {
    EXPECT_STREQ(button.windowClass, "BUTTON");
    EXPECT_EQ(button.style, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON) << button.id;
  }
  EXPECT_EQ(dialog->items[1].x, 23);
  EXPECT_EQ(dialog->items[2].x, 22) << "the second button stands one unit further left";
}

std::uint32_t Read32(const std::uint8_t* at) {
  // Little-endian, read byte by byte, so the address needs no alignment. The top byte is widened
  // to unsigned first, because a value of 128 or more shifted by 24 does not fit an int.
  return at[0] | at[1] << 8 | at[2] << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// Nine pictures, 48, 32 and 16 pixels at 4, 8 and 24 bits, each a bitmap of twice the height (colours and
// mask) inside the file.
TEST(KestleResources, IconGroup128HoldsNinePictures) {
  const HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME));
  ASSERT_NE(icon, nullptr);
  const auto file = icon->imageFile;
  // The 6-byte header and nine 16-byte directory entries, 150 bytes, must be there before any of
  // them is read.
  ASSERT_GE(file.size(), 6u + 9 * 16);
  EXPECT_EQ(file[0] | file[1] << 8, 0);
  EXPECT_EQ(file[2] | file[3] << 8, 1) << "an icon file";
  ASSERT_EQ(file[4] | file[5] << 8, 9);
  std::set<std::pair<int, int>> pictures;
  for (int i = 0; i < 9; ++i) {
    const std::uint8_t* entry = file.data() + 6 + 16 * i;
    const int side = entry[0];
    const int bits = entry[6] | entry[7] << 8;
    const std::uint32_t size = Read32(entry + 8);
    const std::uint32_t offset = Read32(entry + 12);
    EXPECT_EQ(entry[1], side);
    // Checked with ASSERT because the bitmap header is read at this offset next.
    ASSERT_LE(offset + size, file.size()) << i;
    const std::uint8_t* header = file.data() + offset;
    EXPECT_EQ(Read32(header), 40u) << i;
    EXPECT_EQ(Read32(header + 4), static_cast<std::uint32_t>(side)) << i;
    EXPECT_EQ(Read32(header + 8), static_cast<std::uint32_t>(2 * side)) << i;
    EXPECT_EQ(header[14] | header[15] << 8, bits) << i;
    // A palette has one 4-byte colour for each pixel value: 16 at 4 bits, 256 at 8, none at 24.
    const std::uint32_t colours = bits < 24 ? 1u << bits : 0;
    // Rows of colours and of the 1-bit mask are each padded to whole 4-byte words. At 48 pixels
    // and 4 bits a colour row is 192 bits, 24 bytes, and a mask row 8 bytes, so the picture takes
    // 40 + 64 + 48 * 32 = 1640 bytes.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(side * bits) + 31) / 32 * 4;
    const std::uint32_t maskBytes = (static_cast<std::uint32_t>(side) + 31) / 32 * 4;
    EXPECT_EQ(size, 40 + 4 * colours + side * (rowBytes + maskBytes)) << i;
    // A set ignores the order of the pictures in the file, and a repeated one would leave it short
    // of nine.
    pictures.insert({side, bits});
  }
  EXPECT_EQ(pictures,
            (std::set<std::pair<int, int>>{
                {48, 4}, {48, 8}, {48, 24}, {32, 4}, {32, 8}, {32, 24}, {16, 4}, {16, 8}, {16, 24}}));
}

// The version as `readelf -n` shows it from the built program.
TEST(KestleResources, ProgramCarriesItsVersionInAnElfNote) {
  const char* buildDir = std::getenv("VANTREL_BUILD_DIR");
  if (buildDir == nullptr) {
    GTEST_SKIP() << "VANTREL_BUILD_DIR is not set";
  }
  // The quotes keep a build directory with spaces in one piece, and 2>&1 puts an error from
  // readelf into the text that a failure prints.
  const std::string command = "readelf -n '" + std::string(buildDir) + "/libexec/vantrel/kestle-oop' 2>&1";
  const std::string output = support::RunCommand(command).text;
  // Each piece is looked for by itself, so the order of the fields is free, but the spacing inside
  // a piece must match exactly.
  for (const char* part :
       {"Packaging Metadata:", "\"fileVersion\":\"1.0.0.1\"", "\"productVersion\":\"1.0.0.1\"",
        "\"language\":\"0407\"", "\"languageName\":\"German (Germany)\"", "\"codePage\":1252"}) {
    EXPECT_NE(output.find(part), std::string::npos) << part << "\n" << output;
  }
}

}  // namespace
