/*
 * Plays key scripts into forms.editFields and compares the field contents, cursor, exit key, beeps
 * and screen cells afterwards. The editor takes its starting texts from fieldValues, works in
 * fieldTexts, and records the result back in fieldValues when it finishes; tests that stop it
 * early therefore look at fieldTexts or the screen. Mode and startField must be set before the
 * call, and the editor resets startField to 0 on a normal finish. One test replaces the PC with a
 * subclass that records the state at each key wait.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/configurator/forms/forms_fixture.h"

namespace {

using forms::EditMode;
using platform::ScriptExhausted;

// Five fields: four of width 4 on rows 3 and 5, and one of width 2 on row 7.
class EditorTest : public forms_testing::FormsTest {
 protected:
  // Each entry is row, first column and the column just past the end, so {3, 10, 14} covers
  // columns 10 to 13 and has width 4.
  void SetUp() override {
    useFields({{3, 10, 14}, {3, 20, 24}, {5, 10, 14}, {5, 20, 24}, {7, 10, 12}});
    setValues({"ABCD", "EFGH", "IJKL", "MNOP", "QR"});
  }

  void setValues(const std::array<const char*, 5>& values) {
    for (int i = 0; i < 5; ++i) forms.fieldValues[i] = values[i];
  }

  // Runs the editor over keys that do not end it; the script running out stops it.
  void runUnfinished(const char* keys) {
    // editFields leaves by the exception, so its finishing steps do not run: nothing is recorded
    // in fieldValues and an insert indicator that is on stays on the screen for the test to see.
    pc.keys(keys);
    EXPECT_THROW(forms.editFields(), ScriptExhausted);
  }

  std::string indicator() { return cells(25, 65, 6); }
};

// The initializers below are positional, so a new member must go at the end or be added to every
// row. An exitKey of 0 stands for Enter, and a function key gives its number.
struct EditCase {
  const char* name;
  EditMode mode;
  int startField;
  const char* keys;
  std::array<const char*, 5> values;  // after the editor
  int field;                          // currentField, where the cursor is
  int column;                         // the cursor's column
  int exitKey;
  int beeps;
};

constexpr std::array<const char*, 5> kUnchanged = {"ABCD", "EFGH", "IJKL", "MNOP", "QR"};
constexpr EditMode kNormal = EditMode::Normal;

// The rows show the editing rules by their results. Insert loses the last character: with the
// cursor on C of "ABCD", X gives "ABXC". Backspace blanks rather than closes up: from the same
// place it turns B into a blank and steps onto it, and an X then inserted gives "AX C". On the
// first column it blanks that character and stays in the field. Moving left off a field lands on
// the first column of the previous one, not its last.
const EditCase kEditCases[] = {
    // Typing
    {"small letters are folded",
     kNormal,
     0,
     "x{Enter}",
     {"XBCD", "EFGH", "IJKL", "MNOP", "QR"},
     0,
     11,
     0,
     0},
    {"a full field moves on",
     kNormal,
     0,
     "wxyz{Enter}",
     {"WXYZ", "EFGH", "IJKL", "MNOP", "QR"},
     1,
     20,
     0,
     0},
    {"the last field full wraps to field 0",
     kNormal,
     4,
     "st{Enter}",
     {"ABCD", "EFGH", "IJKL", "MNOP", "ST"},
     0,
     10,
     0,
     0},
    {"separators and blanks may be typed",
     kNormal,
     0,
     "*.: {Enter}",
     {"*.: ", "EFGH", "IJKL", "MNOP", "QR"},
     1,
     20,
     0,
     0},
    {"other characters beep", kNormal, 0, "#${#130}{Esc}{#250}{Enter}", kUnchanged, 0, 10, 0, 5},
    {"keys without action are silent", kNormal, 0, "{Home}{End}{PgUp}{PgDn}{Ext 10}{Ext 77}{Enter}",
     kUnchanged, 0, 10, 0, 0},
    // Insert mode
    {"insert pushes the rest right",
     kNormal,
     0,
     "{Right}{Right}{Ins}X{Enter}",
     {"ABXC", "EFGH", "IJKL", "MNOP", "QR"},
     0,
     13,
     0,
     0},
    {"insert stays on while typing",
     kNormal,
     0,
     "{Ins}XY{Enter}",
     {"XYAB", "EFGH", "IJKL", "MNOP", "QR"},
     0,
     12,
     0,
     0},
    {"insert overwrites on the last column",
     kNormal,
     0,
     "{Right}{Right}{Right}{Ins}X{Enter}",
     {"ABCX", "EFGH", "IJKL", "MNOP", "QR"},
     1,
     20,
     0,
     0},
    {"cursor right ends insert mode",
     kNormal,
     0,
     "{Ins}{Right}X{Enter}",
     {"AXCD", "EFGH", "IJKL", "MNOP", "QR"},
     0,
     12,
     0,
     0},
    {"backspace keeps insert mode",
     kNormal,
     0,
     "{Right}{Right}{Ins}{BS}X{Enter}",
     {"AX C", "EFGH", "IJKL", "MNOP", "QR"},
     0,
     12,
     0,
     0},
    {"delete keeps insert mode",
     kNormal,
     0,
     "{Ins}{Del}X{Enter}",
     {"XBCD", "EFGH", "IJKL", "MNOP", "QR"},
     0,
     11,
     0,
     0},
    // Delete and Backspace
    {"delete pulls the rest left",
     kNormal,
     0,
     "{Right}{Del}{Enter}",
     {"ACD ", "EFGH", "IJKL", "MNOP", "QR"},
     0,
     11,
     0,
     0},
    {"delete on the last column blanks it",
     kNormal,
     0,
     "{Right}{Right}{Right}{Del}{Enter}",
     {"ABC ", "EFGH", "IJKL", "MNOP", "QR"},
     0,
     13,
     0,
     0},
    {"backspace blanks the character left",
     kNormal,
     0,
     "{Right}{Right}{BS}{Enter}",
     {"A CD", "EFGH", "IJKL", "MNOP", "QR"},
     0,
     11,
     0,
     0},
    {"backspace on the first column",
     kNormal,
     2,
     "{BS}{BS}{Enter}",
     {"ABCD", "EFGH", " JKL", "MNOP", "QR"},
     2,
     10,
     0,
     0},
    // Moving
    {"left within a field", kNormal, 0, "{Right}{Right}{Left}{Enter}", kUnchanged, 0, 11, 0, 0},
    {"left off a field lands on the first column", kNormal, 3, "{Left}{Enter}", kUnchanged, 2, 10,
     0, 0},
    {"left off field 0 goes to the last", kNormal, 0, "{Left}{Enter}", kUnchanged, 4, 10, 0, 0},
    {"right off a field", kNormal, 0, "{Right}{Right}{Right}{Right}{Enter}", kUnchanged, 1, 20, 0,
     0},
    {"up from field 0 goes to the last", kNormal, 0, "{Up}{Enter}", kUnchanged, 4, 10, 0, 0},
    {"shift tab goes back", kNormal, 2, "{BTab}{Enter}", kUnchanged, 1, 20, 0, 0},
    {"down and tab go forward from column 1", kNormal, 0, "{Right}{Down}{Tab}{Enter}", kUnchanged,
     2, 10, 0, 0},
    {"tab from the last field wraps", kNormal, 4, "{Tab}{Enter}", kUnchanged, 0, 10, 0, 0},
    // Function keys
    {"F3 records what was typed",
     kNormal,
     0,
     "k{Tab}{Tab}{Tab}{Tab}z{F3}",
     {"KBCD", "EFGH", "IJKL", "MNOP", "ZR"},
     4,
     11,
     3,
     0},
    {"F1", kNormal, 1, "{F1}", kUnchanged, 1, 20, 1, 0},
    {"F10 finishes outside Hidden",
     kNormal,
     0,
     "q{F10}",
     {"QBCD", "EFGH", "IJKL", "MNOP", "QR"},
     0,
     11,
     10,
     0},
    // Modes
    {"NoSeparators refuses separators",
     EditMode::NoSeparators,
     0,
     "*.:z{Enter}",
     {"ZBCD", "EFGH", "IJKL", "MNOP", "QR"},
     0,
     11,
     0,
     3},
    {"SelectOnly ignores typing silently", EditMode::SelectOnly, 0, "ab1 {BS}{Esc}#{Enter}",
     kUnchanged, 0, 10, 0, 0},
    {"SelectOnly moves and tells the field", EditMode::SelectOnly, 0, "{Tab}{Down}{Right}{Enter}",
     kUnchanged, 2, 11, 0, 0},
    {"SelectOnly keeps Del",
     EditMode::SelectOnly,
     0,
     "{Del}{Enter}",
     {"BCD ", "EFGH", "IJKL", "MNOP", "QR"},
     0,
     10,
     0,
     0},
    {"SelectOnly function key", EditMode::SelectOnly, 3, "{F5}", kUnchanged, 3, 20, 5, 0},
    {"Hidden stores and ignores F1 to F9",
     EditMode::Hidden,
     0,
     "xy{F5}{F1}{F9}{Enter}",
     {"XYCD", "EFGH", "IJKL", "MNOP", "QR"},
     0,
     12,
     0,
     0},
};

TEST_F(EditorTest, KeysEditAndMove) {
  for (const EditCase& c : kEditCases) {
    SCOPED_TRACE(c.name);
    // The editor records its result over fieldValues, so each case has to start from fresh values.
    setValues(kUnchanged);
    forms.mode = c.mode;
    forms.startField = c.startField;
    // -1 is not an expected result, so a match with 0 or a key number proves that the editor set
    // exitKey itself.
    forms.exitKey = -1;
    pc.resetBeeps();
    pc.keys(c.keys);

    forms.editFields();

    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(forms.fieldValues[i], c.values[i]) << "field " << i;
      EXPECT_EQ(forms.fieldTexts[i], c.values[i]) << "field " << i;
      // In Hidden mode the typed text reaches fieldTexts and fieldValues while the screen still
      // holds the starting texts.
      EXPECT_EQ(cells(forms.fieldTable[i].row, forms.fieldTable[i].firstColumn,
                      forms.fieldTable[i].width()),
                c.mode == EditMode::Hidden ? kUnchanged[i] : c.values[i])
          << "field " << i << " on the screen";
    }
    EXPECT_EQ(forms.currentField, c.field);
    EXPECT_EQ(screen().cursorRow(), forms.fieldTable[c.field].row);
    EXPECT_EQ(screen().cursorColumn(), c.column);
    EXPECT_TRUE(screen().cursorVisible());
    EXPECT_EQ(forms.exitKey, c.exitKey);
    EXPECT_EQ(pc.beeps(), c.beeps);
    EXPECT_EQ(pc.keysLeft(), 0u);
    EXPECT_EQ(forms.startField, 0);
    EXPECT_EQ(forms.mode, c.mode);
    // Some cases press Enter with insert mode on, so finishing must also wipe the indicator.
    EXPECT_EQ(indicator(), "      ");
  }
}

TEST_F(EditorTest, StartingTextsAreCutOrPaddedToTheFieldWidth) {
  setValues({"ABCDEFG", "E", "", "MNOP", "QRS"});
  // A reversed cell inside the first field shows whether the editor writes attributes along with
  // characters; the attribute check at the end expects all four cells to be normal.
  screen().at(3, 11).attribute = platform::attr::Reverse;
  pc.keys("{Enter}");
  forms.editFields();
  const std::array<const char*, 5> expected = {"ABCD", "E   ", "    ", "MNOP", "QR"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(forms.fieldValues[i], expected[i]) << "field " << i;
  // Five cells are read for a field of width 4: the blank in column 14 shows that the E of
  // "ABCDEFG" was not written past the field.
  EXPECT_EQ(cells(3, 10, 5), "ABCD ");
  EXPECT_EQ(cells(3, 20, 4), "E   ");
  EXPECT_EQ(cells(5, 10, 4), "    ");
  EXPECT_EQ(screen().rowAttributes(3).substr(9, 4), "....");
}

TEST_F(EditorTest, PositionTextsAreWrittenAndMayRunOntoTheNextRow) {
  forms.positionTable[0] = {10, 5};
  // Five columns remain from 76 to 80, so "ABCDEFG" puts "ABCDE" there and "FG" in columns 1 and 2
  // of row 12, over the character placed there beforehand.
  forms.positionTable[1] = {11, 76};
  forms.positionTable[2] = {12, 1};
  forms.positionTable[3] = {};
  forms.positionTexts[0] = "USER1";
  forms.positionTexts[1] = "ABCDEFG";
  forms.positionTexts[2] = "";
  screen().putCharacters(12, 1, "\xF9");
  pc.keys("{Enter}");
  forms.editFields();
  EXPECT_EQ(cells(10, 5, 5), "USER1");
  EXPECT_EQ(cells(11, 76, 5), "ABCDE");
  EXPECT_EQ(cells(12, 1, 2), "FG");  // the empty text at 12,1 wrote nothing over them
}

TEST_F(EditorTest, InsertIndicatorShowsWhileInsertModeIsOn) {
  // The script must run out here; a normal finish would erase the indicator before it could be
  // checked.
  runUnfinished("{Ins}");
  EXPECT_EQ(indicator(), "INSERT");
  EXPECT_EQ(screen().rowAttributes(25).substr(64, 6), "HHHHHH");

  struct Case {
    const char* keys;
    bool on;
  };
  // Any cursor movement ends insert mode, even within the field, and so does filling the field:
  // the fourth letter of "xyzw" moves the cursor to the next one. Deleting, ignored keys and
  // refused characters leave it on, as does a Backspace that has no column left to step back to.
  const Case cases[] = {
      {"{Ins}{Ins}", false},  {"{Ins}{Right}", false}, {"{Ins}{Left}", false},
      {"{Ins}{Tab}", false},  {"{Ins}{Up}", false},    {"{Ins}{Down}", false},
      {"{Ins}{BTab}", false}, {"{Ins}xyzw", false},    {"{Right}{Right}{Ins}{Left}", false},
      {"{Ins}x", true},       {"{Ins}{BS}", true},     {"{Ins}{Del}", true},
      {"{Ins}{Home}", true},  {"{Ins}#", true},        {"{Right}{Ins}{BS}{BS}", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // The previous run was cut off by the exception and may have left INSERT in row 25, which
    // would hide a missing redraw in this run.
    screen().clear();
    setValues(kUnchanged);
    runUnfinished(c.keys);
    EXPECT_EQ(indicator(), c.on ? "INSERT" : "      ");
    EXPECT_EQ(screen().rowAttributes(25).substr(64, 6), c.on ? "HHHHHH" : "......");
  }
}

// This mode paints and returns: the two queued keys stay unread, exitKey keeps its 7, and the mode
// drops back to Normal for the next call. The cursor is still placed on the start field, here
// field 2 at row 5, column 10.
TEST_F(EditorTest, DisplayOnlyWritesTheTextsAndReadsNoKey) {
  setValues({"ABCDEFG", "E", "", "MNOP", "QR"});
  forms.positionTable[0] = {10, 5};
  forms.positionTable[1] = {};
  forms.positionTexts[0] = "1.0";
  forms.mode = EditMode::DisplayOnly;
  forms.startField = 2;
  forms.exitKey = 7;
  pc.keys("x{Enter}");

  forms.editFields();

  EXPECT_EQ(pc.keysLeft(), 2u);
  EXPECT_EQ(forms.mode, EditMode::Normal);
  EXPECT_EQ(forms.exitKey, 7);
  EXPECT_EQ(forms.currentField, 2);
  EXPECT_EQ(forms.startField, 2);              // not one of the finishing steps
  // The value keeps all seven letters although the screen shows only the four that fit.
  EXPECT_EQ(forms.fieldValues[0], "ABCDEFG");  // nor is recording the fields
  EXPECT_EQ(cells(3, 10, 4), "ABCD");
  EXPECT_EQ(cells(10, 5, 3), "1.0");
  EXPECT_EQ(screen().cursorRow(), 5);
  EXPECT_EQ(screen().cursorColumn(), 10);
  EXPECT_TRUE(screen().cursorVisible());
}

TEST_F(EditorTest, HiddenModeNeverShowsWhatIsTyped) {
  useFields({{10, 24, 32}});
  forms.fieldValues[0] = " ";
  forms.mode = EditMode::Hidden;
  // The six letters fill columns 24 to 29 and leave the cursor on 30. Backspace blanks the T and
  // steps back to 29; Delete then pulls only blanks left, so the text stays "SECRE" and the cursor
  // does not move.
  runUnfinished("secret{BS}{Del}");
  EXPECT_EQ(cells(10, 24, 8), std::string(8, ' '));
  EXPECT_EQ(forms.fieldTexts[0], "SECRE   ");
  EXPECT_EQ(screen().cursorColumn(), 29);
}

TEST_F(EditorTest, HiddenModeF10LeavesAtOnceWithoutRecording) {
  useFields({{10, 24, 32}});
  forms.fieldValues[0] = "OLD";
  forms.mode = EditMode::Hidden;
  forms.startField = 0;
  // Typing replaces OLD in the working text only. F10 skips the recording step in this mode, so
  // the caller finds the old value still in fieldValues, unlike in Normal mode.
  pc.keys("new{Ins}{F10}");

  forms.editFields();

  EXPECT_EQ(forms.exitKey, 10);
  EXPECT_EQ(forms.fieldValues[0], "OLD");
  EXPECT_EQ(forms.fieldTexts[0], "NEW     ");
  EXPECT_EQ(forms.mode, EditMode::Hidden);
  EXPECT_EQ(pc.keysLeft(), 0u);
}

// Records, at every poll, the state the editor left for the key wait, then plays a user who
// switches Caps Lock off.
class RecordingPc : public platform::MemoryPc {
 public:
  RecordingPc() : MemoryPc(platform::Dos({})) {}
  struct Wait {
    uint8_t flags;
    bool cursorVisible;
    int row, column;
  };
  std::vector<Wait> waits;

  // The state must be stored before Caps Lock is cleared, or each entry would show the flag
  // already off. Clearing it at every wait lets the next entry tell whether the editor has
  // switched it on again.
  platform::Key poll() override {
    waits.push_back(
        {keyboardFlags(), screen().cursorVisible(), screen().cursorRow(), screen().cursorColumn()});
    setKeyboardFlags(keyboardFlags() & ~platform::kCapsLock);
    return MemoryPc::poll();
  }
};

TEST(EditorKeyWait, CapsLockIsSwitchedOnAndTheCursorShownAtTheField) {
  RecordingPc pc;
  forms::Forms forms(pc);
  forms.fieldTable[0] = {4, 30, 34};
  forms.fieldTable[1] = {};
  pc.setKeyboardFlags(0x20);  // Num Lock, which the editor leaves alone
  // Five keys mean five waits. The columns run 30, 31 after "a", 32 after Right, still 32 after
  // the ignored Home, and 33 after "b". The skipped column 31 stays blank, which gives "A B ".
  pc.keys("a{Right}{Home}b{Enter}");

  forms.editFields();

  // ASSERT stops the test on a wrong count, since the loop indexes two arrays of exactly five
  // entries.
  ASSERT_EQ(pc.waits.size(), 5u);
  // An ignored key goes straight back to the wait: Caps Lock stays as the user left it.
  const uint8_t expectedFlags[] = {0x60, 0x60, 0x60, 0x20, 0x60};
  const int expectedColumns[] = {30, 31, 32, 32, 33};
  for (size_t i = 0; i < pc.waits.size(); ++i) {
    SCOPED_TRACE("wait " + std::to_string(i));
    EXPECT_EQ(pc.waits[i].flags, expectedFlags[i]);
    EXPECT_TRUE(pc.waits[i].cursorVisible);
    EXPECT_EQ(pc.waits[i].row, 4);
    EXPECT_EQ(pc.waits[i].column, expectedColumns[i]);
  }
  EXPECT_EQ(forms.fieldValues[0], "A B ");
}

TEST(CharacterClass, MarksTheBlankTheDigitsAndTheCapitalLetters) {
  // Codes are tried in ascending order, so the collected string comes out as blank, digits, then
  // letters and can be compared whole. Code 0 is not tried. A character wrongly classed 'G' would
  // show up as an extra one in the failure message.
  std::string named;
  for (int code = 1; code < 256; ++code) {
    char cls = forms::characterClass(static_cast<uint8_t>(code));
    EXPECT_TRUE(cls == 'G' || cls == ' ') << code;
    if (cls == 'G') named += static_cast<char>(code);
  }
  EXPECT_EQ(named, " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

}  // namespace
