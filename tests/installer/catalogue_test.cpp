/*
 * Checks the installer's table of product files and the scan that looks for files of those names
 * already on C:. The table checks need no disk. The others build C: in a temporary folder, run
 * detectExistingFiles or probeExistingFile through the in-memory PC's DOS layer and compare the
 * answer with what was put there. Detection writes its finds into the catalogue it is given, so
 * each of those tests starts with a fresh one.
 */
#include "installer/catalogue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/installer/installer_fixture.h"

namespace {

using installer::InstallCatalogue;
using installer::Status;
using platform::DosError;
using platform::FileOp;

class CatalogueTest : public installer_testing::InstallerFixture {};

// The order matters beyond this test: others reach entries by index, 0 for CONFIG.1KR and 7 for
// TWS.100.
TEST(InstallCatalogueTable, HoldsTheEightFilesInOrderAndTwoReservedNames) {
  InstallCatalogue catalogue;
  const char* names[] = {"CONFIG.1KR", "KRVACON.EXE", "KRVA.COM", "VELD.1KR",
                         "KN.1KR",     "KNMSG.1KR",   "TWS.1KR",  "TWS.100"};
  const int64_t sizes[] = {3000, 85000, 2500, 100000, 130000, 22000, 140000, 1060000};
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(catalogue.entries[i].fileName, names[i]);
    EXPECT_EQ(catalogue.entries[i].requiredSize, sizes[i]);
    EXPECT_EQ(catalogue.entries[i].description.front(), ' ');
    EXPECT_GE(catalogue.entries[i].description.size(), 14u);
    EXPECT_LE(catalogue.entries[i].description.size(), 27u);
    EXPECT_TRUE(catalogue.isCatalogueName(names[i]));
  }
  EXPECT_TRUE(catalogue.isCatalogueName("TKRVALC.BAT"));
  EXPECT_TRUE(catalogue.isCatalogueName("TKRVA.100"));
  EXPECT_FALSE(catalogue.isCatalogueName("TWS.101"));
  EXPECT_FALSE(catalogue.isCatalogueName("tws.100"));  // names arrive upper case
}

TEST(StatusTexts, AreTwentyCharactersEach) {
  for (Status s : {Status::ActionRequired, Status::WillSave, Status::WillReplace, Status::Renamed})
    EXPECT_EQ(installer::statusText(s).size(), 20u);
  // 4 blanks, 12 characters of text and 4 blanks make the 20 cells in which the list's status
  // column is read back.
  EXPECT_EQ(installer::statusText(Status::WillReplace), "    WILL REPLACE    ");
}

TEST_F(CatalogueTest, DetectionFindsFilesInAnyCaseWithTheirSizesAndIgnoresReservedNames) {
  tp.c.write("config.1kr", std::string(1234, 'c'));
  tp.c.write("TWS.100", "");  // an empty file counts as existing
  tp.c.write("TKRVALC.BAT", "old");
  tp.c.write("TKRVA.100", "x");
  InstallCatalogue catalogue;
  installer::Detection detection = installer::detectExistingFiles(pc.dos(), catalogue);

  EXPECT_EQ(detection.error, DosError::None);
  // Four files were written, but the two reserved names are not counted.
  EXPECT_EQ(detection.existingCount, 2);
  for (const auto& entry : catalogue.entries) {
    bool expected = entry.fileName == "CONFIG.1KR" || entry.fileName == "TWS.100";
    EXPECT_EQ(entry.exists, expected) << entry.fileName;
    // A file that exists starts out as not to be installed until an action is chosen for it.
    EXPECT_EQ(entry.install, !expected) << entry.fileName;
    EXPECT_EQ(entry.status, Status::ActionRequired);
  }
  EXPECT_EQ(catalogue.entries[0].existingSize, 1234);
  // The size is 0 for TWS.100, which exists, and for KRVACON.EXE, which does not, so only the
  // exists flag tells them apart.
  EXPECT_EQ(catalogue.entries[7].existingSize, 0);
  EXPECT_EQ(catalogue.entries[1].existingSize, 0);
}

TEST_F(CatalogueTest, ProbeWritesNothingAndTreatsAFolderOfTheNameAsAbsent) {
  std::filesystem::create_directory(tp.c / "KN.1KR");
  installer::FileProbe probe = installer::probeExistingFile(pc.dos(), "KN.1KR");
  EXPECT_EQ(probe.error, DosError::None);
  EXPECT_FALSE(probe.found);
  // Looked at before and after the probe, so a probe that created the file it asks about would
  // show.
  EXPECT_FALSE(onC("CONFIG.1KR"));
  installer::probeExistingFile(pc.dos(), "CONFIG.1KR");
  EXPECT_FALSE(onC("CONFIG.1KR"));
}

TEST_F(CatalogueTest, AFailureOtherThanAMissingFileStopsDetectionAndNamesTheFile) {
  putOnC("KRVA.COM");
  // Returning None lets an operation go ahead, so just the opening of KRVA.COM fails.
  pc.dos().faultHook = [](FileOp op, const platform::DosName& name) {
    return op == FileOp::Open && name.fileName() == "KRVA.COM" ? DosError::DeviceIo
                                                               : DosError::None;
  };
  InstallCatalogue catalogue;
  installer::Detection detection = installer::detectExistingFiles(pc.dos(), catalogue);
  EXPECT_EQ(detection.error, DosError::DeviceIo);
  EXPECT_EQ(detection.failedName, "KRVA.COM");
}

TEST_F(CatalogueTest, APipeInPlaceOfAProductFileStopsDetectionWithoutWaiting) {
  // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang the
  // test.
  ASSERT_EQ(::mkfifo((tp.c / "KN.1KR").c_str(), 0666), 0);
  InstallCatalogue catalogue;
  installer::Detection detection = installer::detectExistingFiles(pc.dos(), catalogue);
  EXPECT_EQ(detection.error, DosError::NotAFile);
  EXPECT_EQ(detection.failedName, "KN.1KR");
}

TEST_F(CatalogueTest, ADriveCWithoutItsFolderIsAFailureNotAnEmptyDisk) {
  std::filesystem::remove_all(tp.c.path());
  InstallCatalogue catalogue;
  installer::Detection detection = installer::detectExistingFiles(pc.dos(), catalogue);
  EXPECT_EQ(detection.error, DosError::DriveNotReady);
  // The first catalogue name is reported, so the scan stopped at its first probe instead of taking
  // all eight files as absent.
  EXPECT_EQ(detection.failedName, "CONFIG.1KR");
}

}  // namespace
