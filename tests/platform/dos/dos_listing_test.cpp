#include "platform/dos/dos_listing.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using testing_support::TempFolder;

// Names a host folder may hold that no DOS name can be, each beside the DOS name a program would
// most likely type for it.
struct Unseen {
  const char* host;
  const char* typed;
};
const Unseen kUnseen[] = {
    {"a very long name.txt", "AVERYLON.TXT"},
    {"KN 1.KR", "KN1.KR"},
    {"KN.1KR ", "KN.1KR"},  // a trailing blank, which a typed name loses
    {".KN.1KR", "KN.1KR"},
    {".profile", "PROFILE"},
    {"KN.1KR.OLD", "KN.1KR"},
    {"CONFIGURE.1KR", "CONFIGUR.1KR"},
    {"TWS.1000", "TWS.100"},
    {"TWS.", "TWS"},
    {"c:KN.1KR", "C:KN.1KR"},
    {"A+B.DAT", "AB.DAT"},
};

DosListing listingOf(const TempFolder& folder) {
  DIR* dir = ::opendir(folder.path().c_str());
  EXPECT_NE(dir, nullptr);
  DosListing listing = DosListing::read(dir);
  ::closedir(dir);
  return listing;
}

TEST(DosListing, NamesNoDosNameCanBeAreNeitherKeptNorFound) {
  TempFolder c;
  for (const Unseen& u : kUnseen) c.write(u.host, "not for DOS");
  c.write("kept.dat", "seen");
  const DosListing listing = listingOf(c);
  EXPECT_EQ(listing.size(), 1u);
  ASSERT_NE(listing.find("KEPT.DAT"), nullptr);
  EXPECT_STREQ(listing.find("KEPT.DAT"), "kept.dat");

  Dos::Folders folders;
  folders[2] = c.path();
  const Dos dos(folders);
  for (const Unseen& u : kUnseen) {
    SCOPED_TRACE(u.host);
    EXPECT_FALSE(canBeDosName(u.host));
    DosFile file;
    uint64_t bytes = 0;
    EXPECT_EQ(dos.openRead(u.typed, file), DosError::FileNotFound);
    EXPECT_EQ(dos.fileLength(u.typed, bytes), DosError::FileNotFound);
    // A file made under the typed name is a new one beside it, and leaves it as it was.
    EXPECT_EQ(dos.hostPath(u.typed), c / std::string(u.typed).substr(u.typed[1] == ':' ? 2 : 0));
  }
  DosFile file;
  ASSERT_EQ(dos.create("KN.1KR", file), DosError::None);
  ASSERT_EQ(file.close(), DosError::None);
  for (const Unseen& u : kUnseen) EXPECT_EQ(c.read(u.host), "not for DOS") << u.host;
}

// Many names, so that the index's runs of collisions are long: taking names out must leave every
// other name findable, and a name put back must be found again.
TEST(DosListing, NamesTakenOutLeaveEveryOtherNameFound) {
  TempFolder c;
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%05d.%c", i, 'a' + i % 26);
    names.push_back(name);
    c.write(name, "");
  }
  c.write("F00001.B", "the same name in another case: one of the two is kept");
  DosListing listing = listingOf(c);
  ASSERT_EQ(listing.size(), names.size());
  auto upper = [](std::string name) { return upperCase(name); };
  for (size_t i = 0; i < names.size(); i += 3) listing.erase(upper(names[i]));
  for (size_t i = 0; i < names.size(); ++i) {
    const char* found = listing.find(upper(names[i]));
    if (i % 3 == 0) {
      EXPECT_EQ(found, nullptr) << names[i];
    } else {
      ASSERT_NE(found, nullptr) << names[i];
    }
  }
  EXPECT_EQ(listing.size(), names.size() - (names.size() + 2) / 3);
  // Put back, under the upper-case name a create gives, past the size the index was made for.
  for (size_t i = 0; i < names.size(); i += 3)
    EXPECT_TRUE(listing.set(upper(names[i]), upper(names[i])));
  for (int i = 0; i < 2000; ++i)
    EXPECT_TRUE(listing.set("N" + std::to_string(i), "N" + std::to_string(i)));
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_NE(listing.find(upper(names[i])), nullptr) << names[i];
  EXPECT_STREQ(listing.find("F00000.A"), "F00000.A");
  const std::string variant = listing.find("F00001.B");
  EXPECT_TRUE(variant == "f00001.b" || variant == "F00001.B") << variant;
  EXPECT_STREQ(listing.find("N1999"), "N1999");
  EXPECT_EQ(listing.size(), names.size() + 2000);
  // Only a host name that is the DOS name in some case is taken.
  EXPECT_FALSE(listing.set("KN.1KR", "KN.1KR "));
  EXPECT_FALSE(listing.set("KN.1KR", "OTHER.1KR"));
  EXPECT_EQ(listing.find("KN.1KR"), nullptr);
}

}  // namespace
}  // namespace platform
