/*
 * Runs the write step on a simulated machine and checks its verdict, the bytes left in CONFIG.1KR
 * and the text on the screen together. Each test starts from known old bytes. The failure tests
 * plant a fault and queue their keys before calling write(), because the step reads the keys while
 * it runs.
 */
#include "configurator/commit/write.h"

#include <gtest/gtest.h>

#include "configurator/config/writer.h"
#include "tests/configurator/commit/commit_fixture.h"

namespace {

using platform::DosError;
using platform::FileOp;

class WriteConfiguration : public ::testing::Test {
 protected:
  WriteConfiguration() { k.machine.c.write("CONFIG.1KR", kOldFile); }
  // The error is returned only when both the operation and the file name match, so a Sync fault
  // can be aimed at the work file or at the final one. The captures are copies because the hook
  // outlives this call.
  void failFirst(FileOp op, DosError error, std::string file) {
    k.pc.dos().faultHook = [=](FileOp o, const platform::DosName& name) {
      return o == op && name.fileName() == file ? error : DosError::None;
    };
  }
  bool write() { return commit::writeConfiguration(k.forms, k.configuration); }

  const std::string kOldFile = "old configuration";
  commit_testing::Configurator k;
};

TEST_F(WriteConfiguration, ShowsItsBannerAndAsksNothingWhenTheFileIsInPlace) {
  EXPECT_TRUE(write());
  EXPECT_EQ(k.machine.c.read("CONFIG.1KR"), config::encodeConfiguration(k.configuration));
  EXPECT_EQ(k.row(1), std::string(25, ' ') + " WRITING CONFIGURATOR FILE");
  EXPECT_EQ(k.pc.polls(), 0u);
}

TEST_F(WriteConfiguration, FailureSaysWhatFailedAndWaitsForEnter) {
  failFirst(FileOp::Sync, DosError::DeviceIo, "CONFIG.UT1");
  // The first three keys must be read without ending the wait; only the fourth ends it.
  k.pc.keys("x{F3}{Esc}{Enter}");
  EXPECT_FALSE(write());
  EXPECT_EQ(k.pc.keysLeft(), 0u) << "waits for ENTER and no longer";
  EXPECT_EQ(k.machine.c.read("CONFIG.1KR"), kOldFile);
  EXPECT_EQ(k.rows(), (std::vector<std::string>{
                          "Cannot flush CONFIG.UT1 to the disk: device input/output error",
                          "Configuration file NOT written. CONFIG.1KR has not been changed.",
                          "",
                          "Press ENTER to return to FUNCTION MENU",
                      }))
      << k.screen();
}

TEST_F(WriteConfiguration, FileNotConfirmedOnTheDiskIsNotReportedAsSuccess) {
  // This sync comes after the new bytes are in place, so the message says written while the result
  // is still false.
  failFirst(FileOp::Sync, DosError::DeviceIo, "CONFIG.1KR");
  k.pc.keys("{Enter}");
  EXPECT_FALSE(write());
  EXPECT_EQ(k.rows(), (std::vector<std::string>{
                          "CONFIG.1KR written, but not confirmed on the disk: device input/output "
                          "error",
                          "",
                          "Press ENTER to return to FUNCTION MENU",
                      }))
      << k.screen();
}

}  // namespace
