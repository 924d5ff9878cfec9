/*
 * The system configuration screen is driven by scripted keys, and its display, cursor, message
 * line and recorded settings are checked. A map of field numbers to texts becomes one pass of keys
 * over all fifteen fields, and the same place table then reads the results back. Settings start
 * from the defaults, and a snapshot of them shows whether a refused or abandoned edit changed
 * anything. The last test also runs the options and password screens and takes the result through
 * the configuration file and back.
 */
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <map>
#include <string>
#include <utility>

#include "configurator/config/loader.h"
#include "configurator/config/writer.h"
#include "tests/configurator/screens/screen_fixture.h"

namespace {

using screens::Route;
using screens_testing::ScreenTest;

// Row and column count as cells() and cursor() count them, so one entry serves both for reading a
// field and for checking that the cursor stands on its first character.
struct FieldPlace {
  int row;
  int column;
  int width;
};

// Where the fifteen fields stand on the panel, by field number 1 to 15 (index 0 unused).
constexpr std::array<FieldPlace, 16> kField = {{{0, 0, 0},
                                                {7, 23, 1},
                                                {7, 40, 1},
                                                {8, 38, 3},
                                                {11, 23, 14},
                                                {11, 62, 14},
                                                {12, 23, 14},
                                                {12, 62, 14},
                                                {13, 23, 14},
                                                {13, 62, 14},
                                                {16, 45, 14},
                                                {17, 45, 14},
                                                {18, 45, 14},
                                                {20, 32, 3},
                                                {21, 32, 3},
                                                {23, 40, 8}}};

// Texts typed over fields, by field number; the other fields keep what they show.
using Typed = std::map<int, std::string>;

// Fields are numbered from 1 as on the panel, while systemSettings counts from 0: field n is
// setting n - 1.
class SystemConfiguration : public ScreenTest {
 protected:
  // Keys that go once through all fifteen fields from field 1, typing the given texts (padded
  // with blanks to the field) and passing over the others; a full field moves on by itself.
  static std::string typeInto(const Typed& typed) {
    // The result has no ENTER, so that callers can add what follows. For {{15, ""}} it is fourteen
    // {Tab} and then eight blanks: an empty text blanks its field, while a field missing from the
    // map is passed over unchanged.
    std::string keys;
    for (int n = 1; n <= 15; ++n) {
      auto it = typed.find(n);
      keys += it == typed.end() ? "{Tab}" : config::padTo(it->second, kField[n].width);
    }
    return keys;
  }

  // Gives the full field width with its trailing blanks, so expected texts must be padded too.
  std::string shownIn(int n) const {
    return cells(kField[n].row, kField[n].column, kField[n].width);
  }
  std::pair<int, int> placeOf(int n) const { return {kField[n].row, kField[n].column}; }

  // Copied after the base constructor has set the defaults and before the test body runs. A test
  // that changes a setting itself can therefore no longer compare with it to show that nothing was
  // recorded.
  decltype(configuration.systemSettings) before = configuration.systemSettings;
};

// The defaults as the fields show them: as wide as the field, blank-padded.
std::string defaultIn(int n) {
  // A configuration of its own, so the answer does not depend on what the test has done to the
  // session's.
  config::Configuration c;
  config::setDefaults(c);
  return config::padTo(c.systemSettings[n - 1], kField[n].width);
}

// Stored values need not have the width of their field: "7" is shown with blanks after it, and the
// 17 characters of C:ABCDEFGH.EXEXYZ are cut to the 14 of field 5, which ends them at .EXE.
TEST_F(SystemConfiguration, ShowsEverySettingInItsFieldCutToTheFieldWidth) {
  configuration.systemSettings[config::setting::maxSpoolFiles] = "7";  // as loaded: no padding
  configuration.systemSettings[config::setting::cpServicesFile] = "C:ABCDEFGH.EXEXYZ";
  configuration.systemSettings[config::setting::autologUserId] = "OPERATOR";
  runUntilWaiting(screens::systemConfigurationScreen, "");

  EXPECT_EQ(row(1), "              U P D A T E    S Y S T E M    C O N F I G U R A T I O N");
  EXPECT_EQ(row(7),
            "║   1-SPOOL DIRECTORY C  2-SPOOL FILES C ║ ║ F3 - Return to FUNCTION MENU    ║");
  EXPECT_EQ(row(8),
            "║   3-Maximum Number of SPOOL FILES  7   ║ ║      without recording changes. ║");
  EXPECT_EQ(row(11),
            "║   4-CP/K60 Nucleus  C:KN.1KR         5-CP I/O Services     C:ABCDEFGH.EXE ║");
  EXPECT_EQ(row(12),
            "║   6-Page Dataset    C:SWAP.1KR       7-CP Message          C:KNMSG.1KR    ║");
  EXPECT_EQ(row(13),
            "║   8-Environment     C:TWS.1KR        9-PC/K60 Personality  C:ZORAK.1KR    ║");
  EXPECT_EQ(row(16),
            "║   10-Terminal Value Specification Program C:PREPX.EXE                     ║");
  EXPECT_EQ(row(17),
            "║   11-Terminal Emulation Program           C:CONSOLEX.EXE                  ║");
  EXPECT_EQ(row(18),
            "║   12-File Conversion Program              C:DATAXFER.EXE                  ║");
  EXPECT_EQ(row(20),
            "║   13-Printer Device Address  00E                                          ║");
  EXPECT_EQ(row(21),
            "║   14-Terminal Device Address 01F                                          ║");
  EXPECT_EQ(row(23),
            "║   15-Autolog ID if any (Optional)    OPERATOR                             ║");
  EXPECT_FALSE(shows("\u00B7")) << dump();  // no field marker left
  EXPECT_EQ(row(25), "");
  EXPECT_EQ(cursor(), placeOf(1));
}

// One pass fills the fields and one ENTER records them, so a single refused value would fail the
// whole test. The two addresses must differ for that reason: 00E and 0FF.
TEST_F(SystemConfiguration, ValuesAreRecordedAtTheirFieldWidthOnlyWhenAllPass) {
  // Field 5 starts with a stored value longer than its field and is recorded as shown.
  configuration.systemSettings[config::setting::cpServicesFile] = "C:ABCDEFGH.EXEXYZ";
  struct Value {
    int field;
    const char* typed;  // in lower case, mostly shorter than the field; null: not typed
    const char* recorded;
  };
  // Typed texts are recorded in upper case with trailing blanks: "maint" becomes MAINT and three
  // blanks, eight in all. Field 4 shows that a name without drive or extension gets neither added.
  const Value values[] = {
      {1, "a", "A"},
      {2, "d", "D"},
      {3, "7", "7  "},
      {4, "kn", "KN            "},
      {5, nullptr, "C:ABCDEFGH.EXE"},
      {6, "*:swap.1kr", "*:SWAP.1KR    "},
      {7, "d:msg", "D:MSG         "},
      {8, "tws.1kr", "TWS.1KR       "},
      {9, "zorak.1", "ZORAK.1       "},
      {10, "a:prepx.exe", "A:PREPX.EXE   "},
      {11, "b:c.exe", "B:C.EXE       "},
      {12, "d:dataxfer.e", "D:DATAXFER.E  "},
      {13, "00e", "00E"},
      {14, "0ff", "0FF"},
      {15, "maint", "MAINT   "},
  };
  Typed typed;
  for (const Value& v : values)
    if (v.typed) typed[v.field] = v.typed;
  EXPECT_EQ(run(screens::systemConfigurationScreen, typeInto(typed) + "{Enter}"), Route::ShowMenu);

  for (const Value& v : values) {
    SCOPED_TRACE(v.field);
    EXPECT_EQ(configuration.systemSettings[v.field - 1], v.recorded);
    // With the values equal, this holds the table's own literals to the full field width, so a
    // miscounted blank in both places would still be noticed.
    EXPECT_EQ(configuration.systemSettings[v.field - 1].size(),
              static_cast<size_t>(kField[v.field].width));
  }
}

// The autolog ID is optional, so blanks pass here, whereas a blank file name or device address is
// refused. OPERATOR is stored first to show that the blanks replace it, and the result is eight
// blanks, not an empty string.
TEST_F(SystemConfiguration, BlankAutologIdIsRecordedAsEightBlanks) {
  configuration.systemSettings[config::setting::autologUserId] = "OPERATOR";
  run(screens::systemConfigurationScreen, typeInto({{15, ""}}) + "{Enter}");
  EXPECT_EQ(configuration.systemSettings[config::setting::autologUserId], "        ");
}

struct Refusal {
  const char* what;
  Typed typed;
  int field;  // the field reported, and where the cursor goes
  const char* message;
};

// The cases are independent although they share one session: each entry to the screen shows the
// stored settings again, and a refusal leaves those at their defaults.
TEST_F(SystemConfiguration, FirstFailingFieldIsReportedAndNothingIsRecorded) {
  // Texts are padded when typed, so "1e" arrives as "1e " and fails as an address, while a count
  // may end in blanks but not begin with them or contain one. The last case sets field 14 to the
  // default printer address 00E, yet field 15 is reported: the two addresses are compared after
  // all single fields have passed.
  const Refusal refusals[] = {
      {"two bad fields: the first", {{2, "e"}, {13, "0g1"}}, 2, "Invalid Drive ID in Field 2"},
      {"blank drive", {{1, " "}}, 1, "Invalid Drive ID in Field 1"},
      {"zero spool files", {{3, "000"}}, 3, "Invalid Number in Field 3"},
      {"no spool file count", {{3, ""}}, 3, "Invalid Number in Field 3"},
      {"leading blank in the count", {{3, " 12"}}, 3, "Invalid Number in Field 3"},
      {"blank inside the count", {{3, "1 2"}}, 3, "Invalid Number in Field 3"},
      {"letter in the count", {{3, "3a2"}}, 3, "Invalid Number in Field 3"},
      {"blank file name", {{7, ""}}, 7, "Invalid File ID in Field 7"},
      {"blank inside a file name", {{9, "c:k n.1kr"}}, 9, "Invalid File ID in Field 9"},
      {"name of nine characters", {{12, "abcdefghi.exe"}}, 12, "Invalid File ID in Field 12"},
      {"bad device address", {{13, "0g1"}}, 13, "Invalid Device Address in Field 13"},
      {"two-digit device address", {{13, "1e"}}, 13, "Invalid Device Address in Field 13"},
      {"blank device address", {{14, ""}}, 14, "Invalid Device Address in Field 14"},
      {"blank inside the USERID", {{15, "ab cd"}}, 15, "Invalid USERID in Field 15"},
      {"leading blank in the USERID", {{15, " ab"}}, 15, "Invalid USERID in Field 15"},
      {"separator in the USERID", {{15, "ab.cd"}}, 15, "Invalid USERID in Field 15"},
      {"same addresses, typed in lower case",
       {{13, "00e"}, {14, "00E"}},
       14,
       "Printer and Terminal address must not be the same"},
      {"address clash only after every field",
       {{14, "00E"}, {15, "a b"}},
       15,
       "Invalid USERID in Field 15"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    runUntilWaiting(screens::systemConfigurationScreen, typeInto(r.typed) + "{Enter}");
    EXPECT_EQ(message(), r.message) << dump();
    EXPECT_EQ(cursor(), placeOf(r.field));
    EXPECT_EQ(configuration.systemSettings, before);
    // The refused texts must still stand in their fields, in upper case and at full width, so that
    // the user can correct them instead of typing them again.
    for (const auto& [n, text] : r.typed) {
      std::string upper = config::padTo(text, kField[n].width);
      // toupper is undefined for negative values other than EOF, and char may be signed, hence the
      // cast to unsigned char.
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_EQ(shownIn(n), upper) << "field " << n;
    }
  }
}

// Each file field with a drive of its own kind: the star only for the page dataset (field 6),
// A: only for the remote session programs (10 to 12), E: for none.
TEST_F(SystemConfiguration, EachFileFieldHasItsDriveRule) {
  // Nine fields with three drives give 27 cases, of which four are accepted: the star in field 6
  // and A: in fields 10, 11 and 12.
  for (int n = 4; n <= 12; ++n) {
    for (char drive : {'*', 'A', 'E'}) {
      bool allowed = (drive == '*' && n == 6) || (drive == 'A' && n >= 10);
      // The rest of the name is valid and fits the 14 characters, so the drive alone decides the
      // outcome.
      std::string text = std::string(1, drive) + ":SWAP.1KR";
      SCOPED_TRACE(text + " in field " + std::to_string(n));
      std::string keys = typeInto({{n, text}}) + "{Enter}";
      if (allowed) {
        EXPECT_EQ(run(screens::systemConfigurationScreen, keys), Route::ShowMenu);
        EXPECT_EQ(configuration.systemSettings[n - 1], config::padTo(text, 14));
        // An accepted value was recorded; without putting the defaults back, the next refused case
        // would differ from the snapshot.
        configuration.systemSettings = before;
      } else {
        runUntilWaiting(screens::systemConfigurationScreen, keys);
        EXPECT_EQ(message(), "Invalid File ID in Field " + std::to_string(n)) << dump();
        EXPECT_EQ(cursor(), placeOf(n));
        EXPECT_EQ(configuration.systemSettings, before);
      }
    }
  }
}

// The count is typed as "7" and two blanks, the name as "kn" and twelve. Both are recorded with
// those blanks, and no leading zeros, drive or extension are filled in.
TEST_F(SystemConfiguration, FileNameWithoutDriveOrExtensionAndShortCountAreAccepted) {
  run(screens::systemConfigurationScreen, typeInto({{3, "7"}, {4, "kn"}}) + "{Enter}");
  EXPECT_EQ(configuration.systemSettings[config::setting::maxSpoolFiles], "7  ");
  EXPECT_EQ(configuration.systemSettings[config::setting::cpNucleusFile], "KN            ");
}

TEST_F(SystemConfiguration, FailureKeepsTheTypedTextsAndTheMessageWhileTheFieldIsCorrected) {
  const Typed typed = {{2, "d"}, {4, "d:x.1kr"}, {13, "0g1"}, {15, "maint"}};
  // After the refusal the cursor waits at the start of field 13, which shows 0G1. The two zeros
  // type over its first two characters and give 001, and the cursor moves from column 32 to 34.
  // The message must survive this typing.
  runUntilWaiting(screens::systemConfigurationScreen, typeInto(typed) + "{Enter}00");
  EXPECT_EQ(message(), "Invalid Device Address in Field 13") << dump();
  EXPECT_EQ(shownIn(2), "D");
  EXPECT_EQ(shownIn(4), "D:X.1KR       ");
  EXPECT_EQ(shownIn(13), "001");
  EXPECT_EQ(shownIn(15), "MAINT   ");
  EXPECT_EQ(cursor(), std::make_pair(20, 34));  // two characters into field 13
  EXPECT_EQ(configuration.systemSettings, before);

  // The same keys again, then the field put right and confirmed.
  EXPECT_EQ(run(screens::systemConfigurationScreen, typeInto(typed) + "{Enter}00e{Enter}"),
            Route::ShowMenu);
  // Fields that had passed before the refusal are recorded as well, without being typed a second
  // time.
  EXPECT_EQ(configuration.systemSettings[config::setting::spoolFilesDrive], "D");
  EXPECT_EQ(configuration.systemSettings[config::setting::cpNucleusFile], "D:X.1KR       ");
  EXPECT_EQ(configuration.systemSettings[config::setting::printerAddress], "00E");
  EXPECT_EQ(configuration.systemSettings[config::setting::autologUserId], "MAINT   ");
}

TEST_F(SystemConfiguration, F3DropsTheChangesAndTheNextVisitShowsTheOldValues) {
  // The "d" fills field 1 and moves the cursor to field 2, so one {Tab} is enough to reach field 3
  // for the 999.
  EXPECT_EQ(run(screens::systemConfigurationScreen, "d{Tab}999{F3}"), Route::ShowMenu);
  EXPECT_EQ(configuration.systemSettings, before);
  runUntilWaiting(screens::systemConfigurationScreen, "");
  EXPECT_EQ(shownIn(1), "C");
  EXPECT_EQ(shownIn(3), "032");
}

// Field 1 passes its check before field 3 is refused. If fields were recorded one by one as they
// passed, the D would remain after F3.
TEST_F(SystemConfiguration, F3AfterAFailureRecordsNothing) {
  EXPECT_EQ(
      run(screens::systemConfigurationScreen, typeInto({{1, "d"}, {3, "000"}}) + "{Enter}{F3}"),
      Route::ShowMenu);
  EXPECT_EQ(configuration.systemSettings, before);
}

TEST_F(SystemConfiguration, HelpPagesOnOnlyWithCharacterKeysAndKeepsTheEditedTexts) {
  // ENTER is not pressed before F1, so the D exists in the edited texts alone and would be lost if
  // help redrew the screen from the stored settings.
  const std::string edit = "{Tab}{Tab}{Tab}d{F1}";  // D over the drive of field 4
  // Neither F5 nor the arrow turns the page, so the first panel is still shown.
  runUntilWaiting(screens::systemConfigurationScreen, edit + "{F5}{Down}");
  EXPECT_EQ(row(1), "                     K O R V A   SYSTEM CONFIGURATION HELP          Panel 1")
      << dump();
  EXPECT_TRUE(shows("Press ENTER to go to Help"));

  // The "x" turns to panel 2; F3 does not leave the help from there, and the arrow is ignored too.
  runUntilWaiting(screens::systemConfigurationScreen, edit + "x{F3}{Left}");
  EXPECT_EQ(row(1), "                     K O R V A   SYSTEM CONFIGURATION HELP          Panel 2")
      << dump();
  EXPECT_TRUE(shows("SYSTEM CONFIGURATION Screen."));

  // ENTER and the blank both count as character keys. The first turns to panel 2 and the second
  // returns to the edited screen, with the cursor on field 1 and not on field 4, where F1 was
  // pressed.
  runUntilWaiting(screens::systemConfigurationScreen, edit + "{Enter} ");
  EXPECT_TRUE(shows("U P D A T E    S Y S T E M    C O N F I G U R A T I O N")) << dump();
  EXPECT_EQ(shownIn(4), "D:KN.1KR      ");
  EXPECT_EQ(shownIn(5), defaultIn(5));
  EXPECT_EQ(cursor(), placeOf(1));
  EXPECT_EQ(configuration.systemSettings, before);

  // What was typed before the help is what ENTER records after it.
  EXPECT_EQ(run(screens::systemConfigurationScreen, edit + "{Enter}{Enter}{Enter}"),
            Route::ShowMenu);
  // Two of the three ENTERs went through the help panels; the third recorded the fields.
  EXPECT_EQ(configuration.systemSettings[config::setting::cpNucleusFile], "D:KN.1KR      ");
}

// The refusal puts the cursor on field 3, {Tab} takes it to field 4, and the "d" types over the
// drive there. The function key then moves the cursor alone: message, refused count and new drive
// all stay.
TEST_F(SystemConfiguration, OtherFunctionKeysOnlyBringTheCursorBackToField1) {
  for (const char* key : {"{F2}", "{F5}", "{F10}"}) {
    SCOPED_TRACE(key);
    // A failure first, so that a redraw would show as the message line going blank.
    runUntilWaiting(screens::systemConfigurationScreen,
                    "{Tab}{Tab}000{Enter}{Tab}d" + std::string(key));
    EXPECT_EQ(message(), "Invalid Number in Field 3") << dump();
    EXPECT_EQ(shownIn(3), "000");
    EXPECT_EQ(shownIn(4), "D:KN.1KR      ");
    EXPECT_EQ(cursor(), placeOf(1));
    EXPECT_EQ(configuration.systemSettings, before);
  }
}

// What the screens record is what the configuration file gives back: the file written from it
// and read again shows the same field texts, the password and the option unchanged.
TEST_F(SystemConfiguration, RecordedValuesComeBackFromTheFile) {
  // The terminal address takes the default printer address 00E, which is accepted because the
  // printer address moves to 190 in the same pass.
  const Typed typed = {
      {1, "d"},    {3, "7"},    {4, "kn"},    {6, "*:swap.1kr"}, {10, "a:prepx.exe"},
      {13, "190"}, {14, "00e"}, {15, "maint"}};
  run(screens::systemConfigurationScreen, typeInto(typed) + "{Enter}");
  run(screens::systemOptionsScreen, "y{Enter}");
  run(screens::configuratorPasswordScreen, "abc{Enter}");
  // A copy, as the session's configuration is replaced by the reloaded one further down.
  const config::Configuration recorded = configuration;
  std::array<std::string, 15> fields;
  runUntilWaiting(screens::systemConfigurationScreen, "");
  // Once the screen waits for a key, the form holds the texts it shows; they are kept for
  // comparison with those after the reload.
  for (int i = 0; i < 15; ++i) fields[i] = session.forms.fieldTexts[i];

  // Stops the test on failure, since reading back would prove nothing without a written file.
  ASSERT_EQ(config::writeConfigurationFile(pc.dos(), recorded).status,
            config::FileWrite::Status::Written);
  config::Configuration reloaded;
  // Starting from the defaults makes the comparison meaningful: the typed values differ from them,
  // so they can only have come from the file.
  config::setDefaults(reloaded);
  ASSERT_EQ(config::readConfigurationFile(pc.dos(), reloaded).status, config::LoadStatus::Loaded);

  EXPECT_EQ(reloaded.configPassword, "ABC     ");
  EXPECT_EQ(reloaded.processorControlOption, "Y");
  EXPECT_EQ(reloaded.systemSettings[config::setting::autologUserId], "MAINT   ");
  // Comparing the encoded forms covers whatever the file format holds, beyond the three values
  // checked singly above.
  EXPECT_EQ(config::encodeConfiguration(reloaded), config::encodeConfiguration(recorded));
  // This name refers to the session's own configuration, so the screen entered next shows the
  // reloaded values.
  configuration = reloaded;
  runUntilWaiting(screens::systemConfigurationScreen, "");
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(session.forms.fieldTexts[i], fields[i]) << "field " << i + 1;
}

}  // namespace
