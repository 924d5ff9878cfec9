/*
 * Checks the panel images and their field and position tables against each other, and what
 * displayPanel does with them. The PanelData tests read the tables directly; the PanelTest ones
 * draw on the in-memory screen and look at cells, attributes and the engine's working tables. Rows
 * are stored as UTF-8 and shown as code page 437, so a length or column taken from a stored row
 * holds only after conversion, or where the text before it is plain ASCII. Panels count from 0,
 * screen rows and columns from 1.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "build_settings.h"
#include "configurator/forms/panels.h"
#include "platform/pc/cp437.h"
#include "tests/configurator/forms/forms_fixture.h"

namespace {

using forms::kFieldMarker;
using forms::kPanelCount;
using forms::kPositionMarker;
using forms::panel;
using forms::PanelField;
using forms::PanelPosition;
using platform::attr::Normal;

class PanelTest : public forms_testing::FormsTest {};

// A mistyped image or table shows up as a marker in the wrong cell, a missing one, or a row of the
// wrong length.
TEST_F(PanelTest, MarkersStandExactlyInTheFieldsAndAtThePositionsOfEveryPanel) {
  for (int n = 0; n < kPanelCount; ++n) {
    SCOPED_TRACE("panel " + std::to_string(n));
    const forms::Panel& p = panel(n);
    for (int row = 1; row <= 24; ++row) {
      // Box characters and markers take several bytes in UTF-8, so the 80 is measured on the
      // converted row, where a character is one byte.
      EXPECT_EQ(platform::cp437::fromUtf8(p.rows[row - 1]).size(), 80u) << "row " << row;
    }
    // The cells that must hold a marker, keyed by row and column. Positions are entered after
    // fields, so if both claimed one cell the position marker would be expected and the clash
    // would show up as a failure.
    std::map<std::pair<int, int>, uint8_t> expected;
    for (const PanelField& f : p.fields) {
      // An empty or reversed field would add no cells to the map and so go unnoticed below.
      ASSERT_GT(f.width(), 0);
      // The end column is one past the last cell: {11, 8, 16} expects eight markers, in columns 8
      // to 15.
      for (int c = f.firstColumn; c < f.endColumn; ++c) expected[{f.row, c}] = kFieldMarker;
    }
    for (const PanelPosition& q : p.positions) expected[{q.row, q.column}] = kPositionMarker;

    forms.displayPanel(n);
    for (int row = 1; row <= 24; ++row) {
      for (int column = 1; column <= 80; ++column) {
        uint8_t ch = screen().at(row, column).ch;
        auto it = expected.find({row, column});
        if (it != expected.end()) {
          EXPECT_EQ(ch, it->second) << "row " << row << ", column " << column;
        } else {
          // The other direction: a marker drawn in the image that no table entry accounts for.
          EXPECT_TRUE(ch != kFieldMarker && ch != kPositionMarker)
              << "stray marker at row " << row << ", column " << column;
        }
      }
    }
  }
}

TEST(PanelData, TablesHaveTheirNumberOfEntries) {
  // Indexed by panel number. A panel added or an entry gained or lost has to be reflected here as
  // well.
  const int fields[kPanelCount] = {1, 1, 1, 15, 1, 21, 1, 4, 27, 6, 27, 4, 0, 1, 0};
  const int positions[kPanelCount] = {5, 1, 0, 0, 0, 20, 1, 1, 27, 1, 27, 1, 0, 0, 0};
  for (int n = 0; n < kPanelCount; ++n) {
    EXPECT_EQ(static_cast<int>(panel(n).fields.size()), fields[n]) << "panel " << n;
    EXPECT_EQ(static_cast<int>(panel(n).positions.size()), positions[n]) << "panel " << n;
    // Row 0 is the end marker of the working tables, so an entry left at zero would count in
    // size() and yet end the list early once copied.
    for (const PanelField& f : panel(n).fields) EXPECT_NE(f.row, 0) << "panel " << n;
    for (const PanelPosition& q : panel(n).positions) EXPECT_NE(q.row, 0) << "panel " << n;
  }
}

// The lists are taken row by row across their two columns, so Tab moves along a row first.
TEST(PanelData, ListPanelsNumberTheirPlacesRowByRow) {
  // Field 0 stands apart from the list. Fields 1 to 20 fill rows 11 to 20 in pairs, the odd index
  // in the left column and the even one in the right, so field 20 is the right one of row 20.
  EXPECT_EQ(panel(5).fields[1], (PanelField{11, 9, 10}));
  EXPECT_EQ(panel(5).fields[2], (PanelField{11, 26, 27}));
  EXPECT_EQ(panel(5).fields[20], (PanelField{20, 26, 27}));
  // This panel has no position outside its list, so position 0 belongs to field 1 and position 19
  // to field 20.
  EXPECT_EQ(panel(5).positions[0], (PanelPosition{11, 11}));
  EXPECT_EQ(panel(5).positions[19], (PanelPosition{20, 28}));
  EXPECT_EQ(panel(8).fields[3], (PanelField{12, 9, 10}));
  // Here position 0 lies in the heading row, which shifts the list by one against panel 5:
  // position 26 goes with field 26, the right place of row 23.
  EXPECT_EQ(panel(8).positions[0], (PanelPosition{1, 64}));
  EXPECT_EQ(panel(8).positions[26], (PanelPosition{23, 28}));
  EXPECT_EQ(panel(10).fields[1], (PanelField{11, 8, 16}));
  EXPECT_EQ(panel(10).fields[26], (PanelField{23, 26, 34}));
  EXPECT_EQ(panel(10).positions[2], (PanelPosition{11, 35}));
}

TEST(PanelData, HeadingsIdentifyEveryPanel) {
  const char* headings[kPanelCount] = {
      "K O R V A",
      "C O N F I G U R A T O R    P A S S W O R D",
      "F U N C T I O N    M E N U",
      "U P D A T E    S Y S T E M    C O N F I G U R A T I O N",
      "U P D A T E    C O N F I G U R A T O R    P A S S W O R D",
      "U S E R    S E L E C T I O N",
      "USER FUNCTION SELECTION FOR USER",
      "U P D A T E    E N V I R O N M E N T    F O R    U S E R",
      "M I N I D I S K    L I S T    F O R    U S E R",
      "U P D A T E    M I N I D I S K     F O R    U S E R",
      "L I N K    L I S T    F O R    U S E R",
      "U P D A T E    L I N K    F O R    U S E R",
      "SYSTEM CONFIGURATION HELP          Panel 1",
      "S Y S T E M    O P T I O N S",
      "SYSTEM CONFIGURATION HELP          Panel 2",
  };
  for (int n = 0; n < kPanelCount; ++n) {
    // The title panel has its heading in row 13, below the logo; the others have it in row 1.
    int row = n == 0 ? 13 : 1;
    EXPECT_NE(std::string(panel(n).rows[row - 1]).find(headings[n]), std::string::npos)
        << "panel " << n;
  }
}

TEST(PanelData, SpotRowsMatchTheImages) {
  struct Row {
    int panel, row;
    const char* text;
  };
  // The two dots look alike but are different characters: · stands for a field cell and ∙ for a
  // position. Panel 2, with one field and no position, has only the first kind.
  const Row rows[] = {
      {1, 10, "    ║ PASSWORD: »»»»»»>········ ║  ∙                                            "},
      {2, 5, "Type the number of the activity you want and press ENTER. ·                     "},
      {3, 7, "║   1-SPOOL DIRECTORY ·  2-SPOOL FILES · ║ ║ F3 - Return to FUNCTION MENU    ║  "},
      {3, 24, "╚═══════════════════════════════════════════════════════════════════════════╝   "},
      {7, 1, "     U P D A T E    E N V I R O N M E N T    F O R    U S E R   »»»»»>∙         "},
      {9, 10, " ║ 4 Mode: Read(R)|Read/Write(W) · ║  ║   known to the virtual machine. Enter ║ "},
      {11, 12, " ║              (blank to delete)║    ║   other user, the user who is the     ║ "},
      {12, 14, "10-12 Remote 7245 Session files are the ZEL 7245 Emulator Programs.             "},
      {14, 21, "                                                 ║ SYSTEM CONFIGURATION Screen.║"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(panel(r.panel).rows[r.row - 1], r.text) << "panel " << r.panel << ", row " << r.row;
  }
}

// The help box quotes the default password this program was built with, keeping its frame.
TEST(PanelData, PasswordHelpQuotesTheBuiltInDefaultPassword) {
  std::string inside =
      std::string(" password, the default password is ") + KRVACON_DEFAULT_PASSWORD + ".";
  // The fixed text and its full stop take 36 of the 47 columns, which leaves 11 for the password.
  // A shorter one is filled up with blanks so the frame stays in column 80; a longer one would be
  // cut here, and the panel would have to match that.
  inside.resize(47, ' ');
  EXPECT_EQ(panel(1).rows[19], "║ F10 - Exit configurator. ║   ║" + inside + "║");
}

TEST(PanelData, TitleLogoAndNoticeStayInTheirPlaces) {
  const forms::Panel& title = panel(0);
  for (int row = 2; row <= 9; ++row) {
    std::string codes = platform::cp437::fromUtf8(title.rows[row - 1]);
    // Collects the distinct codes of columns 15 to 65. Once the half block and the blank are taken
    // out nothing may remain, so a stray character in the logo fails. Both sides compare as plain
    // char, so the match does not depend on its sign.
    std::set<char> inside(codes.begin() + 14, codes.begin() + 65);
    EXPECT_TRUE(inside.count('\xDF')) << "row " << row;
    inside.erase('\xDF');
    inside.erase(' ');
    EXPECT_TRUE(inside.empty()) << "row " << row;
    EXPECT_EQ(codes.substr(0, 14), std::string(14, ' ')) << "row " << row;
    EXPECT_EQ(codes.substr(65), std::string(15, ' ')) << "row " << row;
  }
  std::string notice(title.rows[21]);
  EXPECT_EQ(notice.substr(0, 11), std::string(11, ' '));
  EXPECT_NE(notice[11], ' ');
  // The 12 counts bytes: nine for the word with its two blanks and three for the position marker.
  EXPECT_EQ(notice.substr(52, 12), " Version \xE2\x88\x99");  // a blank keeps them apart
}

// ---- displayPanel ----

TEST_F(PanelTest, WritesCharactersOnlyAndResetsTheLastCellAndTheMessageLine) {
  // Cells that the panel will write over get unusual attributes first, so that a display which
  // also set attributes would be noticed.
  screen().at(3, 5).attribute = platform::attr::Reverse;
  screen().at(24, 79).attribute = platform::attr::Bright;
  screen().at(24, 80) = {'X', platform::attr::Reverse};
  screen().setAttribute(platform::attr::Reverse);
  screen().writeAt(25, 1, "an old message");
  screen().setAttribute(platform::attr::Bright);
  screen().writeAt(25, 65, "INSERT");
  screen().setAttribute(Normal);
  screen().setCursor(12, 34);

  forms.displayPanel(2);

  EXPECT_EQ(screen().rowText(5).substr(0, 4), "Type");
  EXPECT_EQ(screen().at(3, 5).attribute, platform::attr::Reverse);
  EXPECT_EQ(screen().at(24, 79).attribute, platform::attr::Bright);
  EXPECT_EQ(screen().at(24, 80), (platform::Cell{' ', Normal}));
  // The whole row goes blank, the word in column 65 included, whereas clearMessage stops at column
  // 60.
  EXPECT_EQ(screen().rowText(25), std::string(80, ' '));
  EXPECT_EQ(screen().rowAttributes(25), std::string(80, '.'));
  EXPECT_EQ(screen().cursorRow(), 12);
  EXPECT_EQ(screen().cursorColumn(), 34);
}

TEST_F(PanelTest, MonochromeAndColourAdaptersShowTheSameScreen) {
  // Bits 4 and 5 of the PC's equipment flags give the initial video mode; both set means a
  // monochrome adapter, and the three values tried below are the other combinations.
  pc.setEquipmentFlags(0x30);
  forms.displayPanel(3);
  // A copy, because screen() returns a reference and the loop draws over that same screen.
  platform::TextScreen mono = screen();
  for (uint8_t flags : {0x00, 0x10, 0x20}) {
    // Without this a display that wrote nothing would pass on the previous picture.
    screen().clear();
    pc.setEquipmentFlags(flags);
    forms.displayPanel(3);
    EXPECT_EQ(screen(), mono) << "equipment flags " << int(flags);
  }
}

TEST_F(PanelTest, CopiesTheTablesFromTheirFirstEntry) {
  forms.displayPanel(0);
  EXPECT_EQ(forms.fieldTable[0], (PanelField{24, 27, 28}));
  for (int j = 0; j < 5; ++j) EXPECT_EQ(forms.positionTable[j], panel(0).positions[j]);
  // Still zero because the engine is new for each test and panel 0 has just five positions.
  EXPECT_EQ(forms.positionTable[5], PanelPosition{});
}

// No end marker is written: entries behind the copied ones keep what an earlier panel left, so a
// screen that forgot its own end marker would edit fields of another panel. Kept on purpose,
// because the screens rely on setting end markers before and after displayPanel.
TEST_F(PanelTest, QuirkEntriesBehindTheCopiedOnesKeepTheirOldValues) {
  forms.displayPanel(3);
  forms.displayPanel(2);
  EXPECT_EQ(forms.fieldTable[0], panel(2).fields[0]);
  // Panel 3 filled entries 0 to 14 and panel 2, with its single field, replaced only entry 0.
  for (int i = 1; i < 15; ++i) EXPECT_EQ(forms.fieldTable[i], panel(3).fields[i]) << i;
  EXPECT_EQ(forms.fieldTable[15].row, 0);

  // Entry 15 is the first behind panel 3's fields. Showing that panel again must not turn it into
  // an end marker.
  forms.fieldTable[15] = {1, 1, 2};
  forms.displayPanel(3);
  EXPECT_EQ(forms.fieldTable[15], (PanelField{1, 1, 2}));
}

TEST_F(PanelTest, HelpPanelsCopyNothing) {
  // Both tables of these panels are empty, so even entry 0 must keep what was put there.
  for (int n : {12, 14}) {
    forms.fieldTable[0] = {5, 6, 7};
    forms.positionTable[0] = {8, 9};
    forms.displayPanel(n);
    EXPECT_EQ(forms.fieldTable[0], (PanelField{5, 6, 7})) << "panel " << n;
    EXPECT_EQ(forms.positionTable[0], (PanelPosition{8, 9})) << "panel " << n;
  }
}

}  // namespace
