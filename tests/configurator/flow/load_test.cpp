/*
 * Runs flow::loadConfiguration on a scripted PC with a temporary folder and compares the returned
 * status, the screen rows, the resulting configuration and the file left on disk. A test writes
 * CONFIG.1KR or leaves it out, queues keys, then calls the fixture's load or loadUntilPrompt.
 * Waiting for a key beyond the script throws, so a load that returns with no keys queued has also
 * shown that the loader asked nothing. Screen rows and columns count from 1.
 */
#include "configurator/flow/load.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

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

// Trailing blanks are cut, so an untouched row equals "" and expected texts need no padding to 80
// columns. A blank that belongs to the end of a text is lost as well.
std::string row(const platform::TextScreen& screen, int r) {
  return std::string(config::trimRight(screen.rowText(r)));
}

// Numbering starts at 1, so the last record carries the count: users(21) ends with "USER U21 PW".
std::vector<std::string> users(int count) {
  std::vector<std::string> texts;
  for (int i = 1; i <= count; ++i) texts.push_back("USER U" + std::to_string(i) + " PW");
  return texts;
}

const std::string kFatal = "File contains too many users or too many minidisks/links for a user";
const std::string kSmallFile = records({"PRNT 00F"}) + finalRecord();

// ---- The loader on the screen ----

class LoaderScreen : public ::testing::Test {
 protected:
  // Carries the configuration into the session and back, so a second call starts from the result
  // of the first unless the test resets `loaded`. If the loader throws, the copy back is skipped
  // and `loaded` keeps its earlier value.
  LoadStatus load() {
    session.configuration = loaded;
    LoadStatus status = flow::loadConfiguration(session);
    loaded = session.configuration;
    return status;
  }
  // Runs the loader until it waits for a key that the script does not have: the screen is then
  // as the user sees it at the prompt.
  void loadUntilPrompt(std::string_view keys = "") {
    t.pc->keys(keys);
    EXPECT_THROW(load(), platform::ScriptExhausted);
  }
  const platform::TextScreen& screen() const { return t.pc->screen(); }

  testing_support::TestPc t;
  screens::Session session{*t.pc};
  Configuration loaded = defaults();
};

TEST_F(LoaderScreen, MissingFileTakesTheDefaultsAfterThePrompt) {
  // The prompt edits a line: "ab" is echoed, F3 adds nothing, Backspace removes the "b" and "c"
  // follows, which leaves "ac" on row 5.
  loadUntilPrompt("ab{F3}{BS}c");
  EXPECT_EQ(row(screen(), 1), "");
  EXPECT_EQ(row(screen(), 2), "");
  EXPECT_EQ(row(screen(), 3), "Configuration File Not Found. Using Defaults.");
  EXPECT_EQ(row(screen(), 4), "");
  EXPECT_EQ(row(screen(), 5), "Press ENTER to Continue ac") << "echoed as a line input";
  EXPECT_EQ(screen().rowAttributes(1), std::string(80, '.')) << "no banner without a record";

  // The exception abandoned the first run, so this load starts again from the top and needs only
  // ENTER to get past the prompt.
  t.pc->keys("{Enter}");
  EXPECT_EQ(load(), LoadStatus::Loaded);
  EXPECT_EQ(firstDifference(loaded, defaults()), "");
  EXPECT_EQ(screen().text(), platform::TextScreen().text());
  EXPECT_FALSE(t.c.exists("CONFIG.1KR"));
}

TEST_F(LoaderScreen, EmptyFileIsDeletedAndTheDefaultsStand) {
  t.c.write("CONFIG.1KR", "");
  t.pc->keys("{Enter}");
  EXPECT_EQ(load(), LoadStatus::Loaded);
  EXPECT_FALSE(t.c.exists("CONFIG.1KR"));
  EXPECT_EQ(firstDifference(loaded, defaults()), "");
  // The single ENTER was consumed, so an empty file does stop at a prompt before the defaults are
  // used.
  EXPECT_EQ(t.pc->keysLeft(), 0u);
}

TEST_F(LoaderScreen, UnrecognizedTokenIsShownUnderTheBannerUntilEnter) {
  t.c.write("CONFIG.1KR", records({"FOO BAR", "PRNT 00F"}) + finalRecord());
  loadUntilPrompt();
  std::string banner = " LOADING CONFIGURATION FILE ";
  // The banner has 28 characters and stands in columns 26 to 53, after 25 blanks. Its own last
  // blank is trimmed by row(), so only the attributes below can show the full width.
  EXPECT_EQ(row(screen(), 1), std::string(25, ' ') + banner.substr(0, banner.size() - 1));
  EXPECT_EQ(screen().rowAttributes(1), std::string(25, '.') + std::string(banner.size(), 'B') +
                                           std::string(80 - 25 - banner.size(), '.'));
  EXPECT_EQ(row(screen(), 2), "");
  EXPECT_EQ(row(screen(), 3), "FOO BAR");
  EXPECT_EQ(row(screen(), 4), "THE TOKEN FOO NOT RECOGNIZED");
  EXPECT_EQ(row(screen(), 5), "");
  EXPECT_EQ(row(screen(), 6), "Press ENTER to Continue");

  t.pc->keys("{Enter}");
  loaded = defaults();
  EXPECT_EQ(load(), LoadStatus::Loaded);
  EXPECT_EQ(loaded.setting(config::setting::printerAddress), "00F");
  EXPECT_EQ(screen().text(), platform::TextScreen().text());
}

TEST_F(LoaderScreen, FileOfFillerOnlyAsksNothing) {
  t.c.write("CONFIG.1KR", fillerRecord() + finalRecord());
  EXPECT_EQ(load(), LoadStatus::Loaded);  // an empty key script: any wait for a key would throw
  EXPECT_EQ(firstDifference(loaded, defaults()), "");
  EXPECT_TRUE(t.c.exists("CONFIG.1KR"));
}

TEST_F(LoaderScreen, TooManyUsersKeepsTheMessageAndTheFile) {
  std::string file = records(users(21)) + finalRecord();
  t.c.write("CONFIG.1KR", file);
  // No key is queued, so the loader must return without a prompt. Row 3 shows the 21st record,
  // which means the 20 before it were accepted.
  EXPECT_EQ(load(), LoadStatus::TooMany);
  EXPECT_EQ(row(screen(), 2), "");
  EXPECT_EQ(row(screen(), 3), "USER U21 PW");
  EXPECT_EQ(row(screen(), 4), kFatal);
  EXPECT_EQ(t.c.read("CONFIG.1KR"), file);
}

TEST_F(LoaderScreen, FileThatCannotBeReadIsNotTakenAsMissing) {
  const std::string file = kSmallFile;
  // std::pair deduces const char* for both texts although their lengths differ; the two elements
  // need one common type to form the list.
  for (const auto& [fault, words] : {std::pair{DosError::AccessDenied, "access denied"},
                                     std::pair{DosError::DeviceIo, "device input/output error"}}) {
    DosError error = fault;  // a structured binding cannot be captured everywhere
    SCOPED_TRACE(words);
    t.c.write("CONFIG.1KR", file);
    // Only opening CONFIG.1KR fails; DosError::None lets other operations and names go ahead.
    t.pc->dos().faultHook = [error](FileOp op, const platform::DosName& name) {
      return op == FileOp::Open && name.fileName() == "CONFIG.1KR" ? error : DosError::None;
    };
    loaded = defaults();
    EXPECT_EQ(load(), LoadStatus::Unreadable);
    EXPECT_EQ(row(screen(), 1), std::string("Cannot read CONFIG.1KR: ") + words);
    EXPECT_EQ(t.c.read("CONFIG.1KR"), file);
    EXPECT_EQ(firstDifference(loaded, defaults()), "");
  }
}

TEST_F(LoaderScreen, HugeFileIsRefusedWithoutBeingRead) {
  // Sparse: a length far beyond any configuration, without the disk space.
  t.c.write("CONFIG.1KR", "");
  // 8ull << 30 is 8589934592 bytes, the number expected in the message. The ull suffix matters,
  // since the value does not fit in 32 bits.
  std::filesystem::resize_file(t.c / "CONFIG.1KR", 8ull << 30);
  EXPECT_EQ(load(), LoadStatus::Unreadable);
  EXPECT_EQ(row(screen(), 1), "Cannot read CONFIG.1KR: the file is too large (8589934592 bytes)");
  EXPECT_EQ(std::filesystem::file_size(t.c / "CONFIG.1KR"), 8ull << 30);
  EXPECT_EQ(firstDifference(loaded, defaults()), "");
}

TEST_F(LoaderScreen, FileWithoutReadPermissionIsNotTakenAsMissing) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  t.c.write("CONFIG.1KR", kSmallFile);
  ::chmod((t.c / "CONFIG.1KR").c_str(), 0);
  // EXPECT rather than ASSERT keeps the test running after a mismatch, so the permissions are
  // restored below and the file can be read back.
  EXPECT_EQ(load(), LoadStatus::Unreadable);
  EXPECT_EQ(row(screen(), 1), "Cannot read CONFIG.1KR: access denied");
  ::chmod((t.c / "CONFIG.1KR").c_str(), 0644);
  EXPECT_EQ(t.c.read("CONFIG.1KR"), kSmallFile);
}

}  // namespace
