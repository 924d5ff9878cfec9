/*
 * Checks the validations made on a configuration by building users, minidisks and links in a
 * Configurator fixture and reading the resulting text screen. The two validate functions return
 * true when they found something wrong and list it from row 3, while verifyAutologUser returns
 * true when all is well. Keys are scripted, so a check that waits for the user ends either at the
 * right key or with ScriptExhausted.
 */
#include "configurator/commit/checks.h"

#include <gtest/gtest.h>

#include "tests/configurator/commit/commit_fixture.h"

namespace {

using commit::validateDeviceAddresses;
using commit::validateLinks;
using commit::verifyAutologUser;
using commit_testing::Configurator;
using Lines = std::vector<std::string>;

TEST(ValidateLinks, OnlyLinksToAnExistingMinidiskPass) {
  struct Case {
    const char* what;
    void (*build)(Configurator&);
    Lines lines;
  };
  const Case cases[] = {
      {"a link to the user's own minidisk",
       [](Configurator& t) {
         // addUser returns the slot that the later calls need, so the user is always added before
         // its minidisks and links.
         int a = t.addUser("A");
         t.addMinidisk(a, "191", "C", "10");
         t.addLink(a, "A", "191", "291");
       },
       {}},
      {"a link to another user's minidisk",
       [](Configurator& t) {
         // The link is entered before its target, and OP is added before MAINT, so the check must
         // search all users rather than those already passed.
         int op = t.addUser("OP");
         t.addLink(op, "MAINT", "191", "291");
         t.addMinidisk(t.addUser("MAINT"), "191", "C", "10");
       },
       {}},
      {"a link to a user that does not exist",
       [](Configurator& t) { t.addLink(t.addUser("OP"), "MAINT", "191", "291"); },
       {"User OP       links to MAINT    191 which does not exist"}},
      {"a link to a deleted user whose minidisk fields remain",
       [](Configurator& t) {
         // The deletion comes last so that the link and the minidisk were both valid when entered;
         // a search that looked at the minidisk fields alone would still find 191.
         int maint = t.addUser("MAINT");
         t.addMinidisk(maint, "191", "C", "10");
         t.addLink(t.addUser("OP"), "MAINT", "191", "291");
         t.configuration.deleteUser(maint);
       },
       {"User OP       links to MAINT    191 which does not exist"}},
      {"a link to a link",
       [](Configurator& t) {
         // MAINT's own link to 191 is valid and stays unlisted; OP's link fails because 192 at
         // MAINT is itself a link, not a minidisk.
         int maint = t.addUser("MAINT");
         t.addMinidisk(maint, "191", "C", "10");
         t.addLink(maint, "MAINT", "191", "192");
         t.addLink(t.addUser("OP"), "MAINT", "192", "291");
       },
       {"User OP       links to MAINT    192 which does not exist"}},
      {"a link to an address the owner does not have",
       [](Configurator& t) {
         t.addMinidisk(t.addUser("MAINT"), "191", "C", "10");
         t.addLink(t.addUser("OP"), "MAINT", "193", "291");
       },
       {"User OP       links to MAINT    193 which does not exist"}},
      {"every invalid link, in slot and entry order",
       [](Configurator& t) {
         // SECOND's link is entered first yet listed last, because the order follows the users'
         // slots. FIRST's valid link between two invalid ones must be passed over without ending
         // the scan.
         int first = t.addUser("FIRST");
         int second = t.addUser("SECOND");
         t.addLink(second, "NOBODY", "191", "291");
         t.addLink(first, "GONE", "192", "292");
         t.addMinidisk(first, "191", "C", "10");
         t.addLink(first, "FIRST", "191", "293");
         t.addLink(first, "NONE", "193", "294");
       },
       {"User FIRST    links to GONE     192 which does not exist",
        "User FIRST    links to NONE     193 which does not exist",
        "User SECOND   links to NOBODY   191 which does not exist"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Configurator t;
    // The case fills a fresh fixture, so no user or screen text comes from the case before.
    c.build(t);
    EXPECT_EQ(validateLinks(t.forms, t.configuration), !c.lines.empty());
    EXPECT_EQ(t.row(1), std::string(27, ' ') + " VALIDATING USER LINKS");
    EXPECT_EQ(t.row(2), "");
    EXPECT_EQ(t.rows(3), c.lines) << t.screen();
  }
}

TEST(ValidateDeviceAddresses, MinidisksAndLinksAtThePrinterOrTerminalAddressAreListed) {
  Configurator t;
  int maint = t.addUser("MAINT");
  t.addMinidisk(maint, "191", "C", "10");
  t.addMinidisk(maint, "01F", "C", "10");
  int op = t.addUser("OP");
  // The last argument is the address the link takes in OP's own configuration, and that is the one
  // compared; the address at MAINT is only its target.
  t.addLink(op, "MAINT", "191", "191");
  t.addLink(op, "MAINT", "191", "00E");
  t.addMinidisk(op, "192", "C", "10");
  // The printer moved onto an address already in use.
  t.configuration.setting(config::setting::printerAddress) = "191";
  EXPECT_TRUE(validateDeviceAddresses(t.forms, t.configuration));
  EXPECT_EQ(t.row(1), std::string(24, ' ') + " VALIDATING DEVICE ADDRESSES");
  // The link at 00E is not listed, since the printer address is 191 by now. 01F is reported
  // although the test sets no address to it, and OP's minidisk at 192 conflicts with neither.
  EXPECT_EQ(t.rows(3),
            (Lines{"User MAINT    has minidisk address conflict with terminal or printer 191",
                   "User MAINT    has minidisk address conflict with terminal or printer 01F",
                   "User OP       has a link address conflict with terminal or printer 191"}))
      << t.screen();
}

TEST(ValidateDeviceAddresses, NoConflictListsNothing) {
  Configurator t;
  int maint = t.addUser("MAINT");
  t.addMinidisk(maint, "191", "C", "10");
  t.addLink(maint, "MAINT", "191", "192");
  EXPECT_FALSE(validateDeviceAddresses(t.forms, t.configuration));
  EXPECT_EQ(t.rows(2), Lines{});
}

TEST(VerifyAutologUser, NoAutologUserMeansNoBanner) {
  Configurator t;
  // The text stands for an earlier screen: finding it unchanged afterwards shows that the check
  // neither cleared the screen nor drew its banner.
  t.pc.screen().writeAt(1, 1, "MENU");
  EXPECT_TRUE(verifyAutologUser(t.forms, t.configuration));
  EXPECT_EQ(t.row(1), "MENU");
}

TEST(VerifyAutologUser, AnExistingUserPasses) {
  Configurator t;
  t.addUser("OP");
  t.addUser("MAINT");
  // The setting is padded to eight characters while the user was added as plain MAINT, so the
  // match must not depend on trailing blanks. OP in the slot before makes the search go past the
  // first user.
  t.configuration.setting(config::setting::autologUserId) = "MAINT   ";
  EXPECT_TRUE(verifyAutologUser(t.forms, t.configuration));
  EXPECT_EQ(t.row(1), std::string(27, ' ') + " VERIFYING AUTOLOG USER");
  EXPECT_EQ(t.pc.beeps(), 0);
}

TEST(VerifyAutologUser, AMissingUserIsShownAndOnlyEnterLeadsBack) {
  Configurator t;
  // The user is added and then deleted, so a leftover slot must not count as an existing user.
  t.configuration.deleteUser(t.addUser("MAINT"));
  t.configuration.setting(config::setting::autologUserId) = "MAINT   ";
  t.pc.keys("Y N{Esc}{F3}{Down}");
  // None of the scripted keys is accepted, so the wait uses them all up and the exception leaves
  // the message on the screen for the checks below.
  EXPECT_THROW(verifyAutologUser(t.forms, t.configuration), platform::ScriptExhausted);
  EXPECT_EQ(t.row(1), std::string(27, ' ') + " VERIFYING AUTOLOG USER");
  EXPECT_EQ(t.row(3), "Press ENTER to return to FUNCTION MENU");
  EXPECT_EQ(t.row(25), "  AUTOLOG user MAINT    does not exist");
  EXPECT_EQ(t.pc.screen().rowAttributes(25).substr(0, 60), std::string(60, 'R'));
  // One beep belongs to the message; the rejected keys add none.
  EXPECT_EQ(t.pc.beeps(), 1);

  t.pc.keys("{Enter}");
  EXPECT_FALSE(verifyAutologUser(t.forms, t.configuration));
  // Equality with a new TextScreen means that Enter left nothing behind, neither the banner nor
  // the coloured message row.
  EXPECT_EQ(t.pc.screen(), platform::TextScreen()) << t.screen();
}

}  // namespace
