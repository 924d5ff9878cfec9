/*
 * Loads CONFIG.1KR images and compares the result with the defaults plus what the file should
 * change. One whole file goes from disk through the loader and back through the writer, and must
 * return byte for byte. Small images then try one rule of the record format each, and the last
 * tests cover padding kept as written and the token scanner. Configurations are compared through
 * firstDifference, which names the differing field, so an empty string means that they are equal.
 */
#include "configurator/config/loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "configurator/config/files.h"
#include "configurator/config/writer.h"
#include "tests/configurator/config/file_images.h"
#include "tests/support/temp_folder.h"

namespace {

using config::Configuration;
using config::LoadStatus;
using config::padTo;
using config_testing::defaults;
using config_testing::fillerRecord;
using config_testing::finalRecord;
using config_testing::firstDifference;
using config_testing::records;
using platform::DosError;
using platform::FileOp;

// ---- The worked example: 29 data records, two filler records and the final record ----

const std::vector<std::string> kWorkedExample = [] {
  // The password as the writer puts it: padded to 8.
  std::vector<std::string> texts =
      config_testing::systemRecords({.password = "SESAME  ", .option = true, .autolog = "MAINT"});
  // The system part comes to 20 records with OPTN and ALOG included; these nine bring the total to
  // 29.
  for (const char* text :
       {"USER MAINT    OPENUP", "STOR 1024", "AIPL TWS", "MDSK 191 C 100 W", "END",
        "USER GUEST    WELCOME", "STOR 512", "LINK MAINT    191 192 R", "END"})
    texts.push_back(text);
  return texts;
}();

std::string workedExampleFile() {
  // 29 + 2 + 1 gives 32 records of 80 bytes, which is the 2560 that the test checks and a whole
  // multiple of 16 records.
  return records(kWorkedExample) + fillerRecord() + fillerRecord() + finalRecord();
}

// Entry 0 of a user holds the user's own data, and the entries from 1 on hold the devices, marked
// M or L in their first field. User IDs and the configuration password are padded to eight, but a
// user's password stays as read.
Configuration workedExampleConfiguration() {
  Configuration c = defaults();
  c.configPassword = "SESAME  ";
  c.processorControlOption = "Y";
  c.setting(config::setting::autologUserId) = "MAINT   ";
  c.entry(0, 0) = {"MAINT   ", "OPENUP", "1024", "TWS", "", "", "", ""};
  c.entry(0, 1) = {"M", "191", "C", "100", "W", "", "", ""};
  c.entry(1, 0) = {"GUEST   ", "WELCOME", "512", "", "", "", "", ""};
  c.entry(1, 1) = {"L", "MAINT   ", "191", "192", "R", "", "", ""};
  return c;
}

TEST(WorkedExample, LoadsIntoTheExpectedConfigurationAndWritesBackByteForByte) {
  testing_support::TestPc t;
  std::string file = workedExampleFile();
  ASSERT_EQ(file.size(), 2560u);
  t.c.write("CONFIG.1KR", file);

  Configuration loaded = defaults();
  ASSERT_EQ(config::readConfigurationFile(t.pc->dos(), loaded).status, LoadStatus::Loaded);
  EXPECT_EQ(firstDifference(loaded, workedExampleConfiguration()), "");
  // Loading must leave the file on the disk untouched.
  EXPECT_EQ(t.c.read("CONFIG.1KR"), file);

  std::string written = config::encodeConfiguration(loaded);
  EXPECT_EQ(written, file);
  // These two records are spelled out as EBCDIC bytes. The test file is built with the writer's
  // own record routine, so a wrong code there could otherwise cancel out in the comparison. Record
  // 15 starts at offset 14 * 80, and its 8 bytes of text plus 72 blanks fill the 80.
  std::string prnt = "\xD7\xD9\xD5\xE3\x40\xF0\xF0\xC5" + std::string(72, '\x40');
  std::string end = "\xC5\xD5\xC4" + std::string(77, '\x40');
  EXPECT_EQ(written.substr(14 * 80, 80), prnt) << "record 15";
  EXPECT_EQ(written.substr(17 * 80, 80), end) << "record 18";
}

// ---- Record parsing, one small file per case ----

std::string lowerCaseEbcdic(const std::string& text) {
  // The writer turns small letters into capitals, so they have to be made here from its output.
  std::string image = records({text});
  for (char& b : image) {
    // A plain char may be signed, in which case C1h would be negative and fall outside the ranges.
    // There are three ranges because EBCDIC letters are not contiguous, and digits and blanks must
    // stay as they are.
    auto code = static_cast<uint8_t>(b);
    bool capital = (code >= 0xC1 && code <= 0xC9) || (code >= 0xD1 && code <= 0xD9) ||
                   (code >= 0xE2 && code <= 0xE9);
    if (capital) b = static_cast<char>(code - 0x40);
  }
  return image;
}

// The offset counts from 0. In the 00h case, offset 4 replaces the X of PRNTX0AB, and the zero
// byte must then separate PRNT from 0AB as a blank would.
std::string withByte(std::string image, size_t offset, char byte) {
  image[offset] = byte;
  return image;
}

std::vector<std::string> users(int count) {
  std::vector<std::string> texts;
  for (int n = 1; n <= count; ++n) texts.push_back("USER U" + std::to_string(n) + " PW");
  return texts;
}

// Addresses start at 101, so the 27th device is MDSK 127, the record that the fatal case expects
// to see reported.
std::vector<std::string> userWithMinidisks(int count) {
  std::vector<std::string> texts = {"USER A P"};
  for (int n = 1; n <= count; ++n) texts.push_back("MDSK " + std::to_string(100 + n) + " C 1 W");
  return texts;
}

// A rejected record is reported as a blank line, the record at its full 80 characters, and the
// message naming the token.
std::vector<std::string> notRecognized(const std::string& record, const std::string& token) {
  return {" ", padTo(record, 80), "THE TOKEN " + token + " NOT RECOGNIZED"};
}

const std::string kFatal = "File contains too many users or too many minidisks/links for a user";

// A null expect means that the configuration is not compared, as in the fatal cases, where loading
// stops partway.
struct LoadCase {
  std::string name;
  std::string image;
  std::function<void(Configuration&)> expect;  // what the file changes in the defaults
  std::vector<std::string> lines = {};
  bool tooMany = false;
};

std::vector<LoadCase> loadCases() {
  using namespace config::setting;
  auto none = [](Configuration&) {};
  // PRNT and 73 blanks fill 77 columns, so ABC starts in column 78. Tokens are looked for only up
  // to column 79, which leaves AB of the first operand and nothing of the X below.
  std::string col80Operand = "PRNT" + std::string(73, ' ') + "ABC";  // ABC in columns 78 to 80
  std::string col80Start = "TERM" + std::string(75, ' ') + "X";      // X in column 80
  // User A fills all 26 device entries, so user B's LINK shows whether the device count starts
  // again for each user.
  std::vector<std::string> twentySix = userWithMinidisks(26);
  twentySix.push_back("USER B P");
  twentySix.push_back("LINK A 101 201 R");
  return {
      {"leading blanks are skipped", records({"    USER MAINT SECRET"}),
       [](Configuration& c) { c.entry(0, 0)[0] = "MAINT   ", c.entry(0, 0)[1] = "SECRET"; }},
      {"small letters read as capitals", lowerCaseEbcdic("user maint secret"),
       [](Configuration& c) { c.entry(0, 0)[0] = "MAINT   ", c.entry(0, 0)[1] = "SECRET"; }},
      {"an operand loses its column 80", records({col80Operand}),
       [](Configuration& c) { c.setting(printerAddress) = "AB"; }},
      {"an operand in column 80 is not seen", records({col80Start}), none},
      {"operands after the last one used are ignored", records({"PRNT 00F 123 XYZ"}),
       [](Configuration& c) { c.setting(printerAddress) = "00F"; }},
      {"a run of blanks is one separator", records({"FILE    CPNUC     D:KN.1KR"}),
       [](Configuration& c) { c.setting(cpNucleusFile) = "D:KN.1KR"; }},
      {"unknown keyword", records({"FOO BAR", "PRNT 00F"}),
       [](Configuration& c) { c.setting(printerAddress) = "00F"; },
       notRecognized("FOO BAR", "FOO")},
      {"unknown FILE sub-keyword", records({"FILE CPNUCX C:X"}), none,
       notRecognized("FILE CPNUCX C:X", "CPNUCX")},
      {"unknown SPOOL sub-keyword", records({"SPOOL CPNUC C:X"}), none,
       notRecognized("SPOOL CPNUC C:X", "CPNUC")},
      {"SPOOL MAX without a value", records({"SPOOL MAX"}), none},
      {"FILE without a sub-keyword", records({"FILE"}), none},
      {"USER without a USERID does nothing", records({"USER", "STOR 512"}), none},
      {"USER without a password", records({"USER MAINT"}),
       [](Configuration& c) { c.entry(0, 0)[0] = "MAINT   "; }},
      {"SYST without a third operand keeps the password", records({"SYST KORVA 4001"}), none},
      {"SYST password padded", records({"SYST KORVA 4001 OPEN"}),
       [](Configuration& c) { c.configPassword = "OPEN    "; }},
      {"OPTN with another token sets N", records({"OPTN MANOPS", "OPTN XYZ"}), none},
      {"OPTN without a token keeps the option", records({"OPTN MANOPS", "OPTN"}),
       [](Configuration& c) { c.processorControlOption = "Y"; }},
      {"the second ALOG wins completely", records({"ALOG MAINT", "ALOG A"}),
       [](Configuration& c) { c.setting(autologUserId) = "A       "; }},
      {"MDSK with four operands", records({"USER A P", "MDSK 191 C 100 W"}),
       [](Configuration& c) {
         c.entry(0, 0)[0] = "A       ", c.entry(0, 0)[1] = "P";
         c.entry(0, 1) = {"M", "191", "C", "100", "W", "", "", ""};
       }},
      {"a ten-character USERID is cut to eight",
       records({"USER ABCDEFGHIJ P", "LINK KLMNOPQRST 191"}),
       [](Configuration& c) {
         // The limit of eight applies to the LINK target as well as to the user's own ID. Operands
         // that are missing leave their fields empty.
         c.entry(0, 0)[0] = "ABCDEFGH", c.entry(0, 0)[1] = "P";
         c.entry(0, 1) = {"L", "KLMNOPQR", "191", "", "", "", "", ""};
       }},
      {"user records before the first USER are ignored",
       records(
           {"STOR 512", "AIPL TWS", "MDSK 191 C 100 W", "LINK A 191 192 R", "USER A P", "STOR 4"}),
       [](Configuration& c) {
         // Only the last two records count: the storage is 4 rather than 512, and no device entry
         // is made.
         c.entry(0, 0)[0] = "A       ", c.entry(0, 0)[1] = "P", c.entry(0, 0)[2] = "4";
       }},
      {"26 devices, then the next user starts again at entry 1", records(twentySix),
       [](Configuration& c) {
         c.entry(0, 0)[0] = "A       ", c.entry(0, 0)[1] = "P";
         for (int e = 1; e <= 26; ++e)
           c.entry(0, e) = {"M", std::to_string(100 + e), "C", "1", "W", "", "", ""};
         // B goes to the second user slot, and its device to entry 1 rather than 27.
         c.entry(1, 0)[0] = "B       ", c.entry(1, 0)[1] = "P";
         c.entry(1, 1) = {"L", "A       ", "101", "201", "R", "", "", ""};
       }},
      {"a short last record is padded with blanks",
       records({"PRNT 00F"}) + records({"TERM 02F"}).substr(0, 8),
       [](Configuration& c) {
         // The second record is cut to the 8 bytes of TERM 02F and must still load as a whole
         // record.
         c.setting(printerAddress) = "00F", c.setting(terminalAddress) = "02F";
       }},
      {"00h reads as a blank", withByte(records({"PRNTX0AB"}), 4, '\0') + std::string(80, '\0'),
       [](Configuration& c) { c.setting(printerAddress) = "0AB"; }},
      {"filler and final records change nothing", fillerRecord() + finalRecord(), none},
      {"a 21st user is fatal",
       records(users(21)),
       nullptr,
       {" ", padTo("USER U21 PW", 80), kFatal},
       true},
      {"a 27th device is fatal",
       records(userWithMinidisks(27)),
       nullptr,
       {" ", padTo("MDSK 127 C 1 W", 80), kFatal},
       true},
  };
}

TEST(ReadConfigurationImage, HandlesEachKindOfRecord) {
  for (const LoadCase& test : loadCases()) {
    SCOPED_TRACE(test.name);
    Configuration loaded = defaults();
    config::LoadReport report = config::readConfigurationImage(test.image, loaded);
    EXPECT_EQ(report.tooMany, test.tooMany);
    EXPECT_EQ(report.lines, test.lines);
    // A fatal file has lines too, but is flagged by tooMany instead of messageShown.
    EXPECT_EQ(report.messageShown, !test.lines.empty() && !test.tooMany);
    // A partial last record counts as one: 88 bytes give (88 + 79) / 80 = 2.
    EXPECT_EQ(report.records, static_cast<int>((test.image.size() + 79) / 80));
    if (test.expect) {
      Configuration expected = defaults();
      test.expect(expected);
      EXPECT_EQ(firstDifference(loaded, expected), "");
    }
  }
}

// Kept as written, a value carries the blanks beyond the one separator, so that it is written
// again as it was; what is compared (keywords, sub-keywords, the option) stays bare, and what
// ends its record has nothing to keep.
TEST(ReadConfigurationImage, AsWrittenKeepsEachValuesPaddingButNotTheKeywords) {
  Configuration loaded = defaults();
  config::LoadReport report = config::readConfigurationImage(
      records({"FILE   CPNUC   C:KN.1KR   ", "OPTN  MANOPS  ", "USER MAINT      PW   X",
               "STOR 512   ", "MDSK 191 C 100   W RPW      WPW", "LINK MAINT    191 192 R   "}),
      loaded, config::Spacing::AsWritten);
  EXPECT_TRUE(report.lines.empty());
  Configuration expected = defaults();
  expected.setting(config::setting::cpNucleusFile) = "C:KN.1KR";
  expected.processorControlOption = "Y";
  // One blank after a value is the separator and the rest belong to it: PW is followed by three
  // blanks and keeps two. STOR 512 ends its record, so its trailing blanks are dropped.
  expected.entry(0, 0) = {"MAINT   ", "PW  ", "512", "", "", "", "", ""};
  // The same count inside a device record: 100 has three blanks after it and keeps two, RPW has
  // six and keeps five.
  expected.entry(0, 1) = {"M", "191", "C", "100  ", "W", "RPW     ", "WPW", ""};
  expected.entry(0, 2) = {"L", "MAINT   ", "191", "192", "R", "", "", ""};
  EXPECT_EQ(firstDifference(loaded, expected), "");
}

// Columns count from 1, and the position moves to the column just after the token: AB in columns 3
// and 4 leaves it at 5.
TEST(NextToken, FindsTokensInColumns1To79AndMovesPastThem) {
  std::string record = padTo("  AB C", 78) + "XY";  // X in column 79, Y in column 80
  int p = 1;
  config::Token token;
  ASSERT_TRUE(config::nextToken(record, p, token));
  EXPECT_EQ(token.column, 3);
  EXPECT_EQ(token.length, 2);
  EXPECT_EQ(p, 5);
  ASSERT_TRUE(config::nextToken(record, p, token));
  EXPECT_EQ(token.column, 6);
  EXPECT_EQ(token.length, 1);
  ASSERT_TRUE(config::nextToken(record, p, token));
  // X and Y are adjacent, but the token ends at column 79 with length 1, and Y does not start
  // another one.
  EXPECT_EQ(token.column, 79);
  EXPECT_EQ(token.length, 1);
  EXPECT_FALSE(config::nextToken(record, p, token));
}

}  // namespace
