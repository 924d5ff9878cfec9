// The installer killed (SIGKILL, nothing to clean up) before each host operation of its renames
// and of its batch file's writing: every file on C: is whole afterwards, under its old name or its
// new one, and TKRVALC.BAT is the old batch file or the new one.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <sstream>
#include <string>

#include "installer/unattended.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::DosError;
using platform::FileOp;
using testing_support::TempFolder;

// Runs the installation in a child that kills itself at host operation `step` (from 1); true when
// it was killed, false when it ran to its end first.
bool killedAt(const TempFolder& c, int step, bool withoutTheFlag) {
  const pid_t child = ::fork();
  if (child == 0) {
    platform::Dos::Folders folders;
    folders[2] = c.path();
    platform::Dos dos(folders);
    int operations = 0;
    auto count = [&operations, step] {
      if (++operations == step) ::raise(SIGKILL);  // step 0: never
    };
    dos.faultHook = [&count](FileOp, const platform::DosName&) {
      count();
      return DosError::None;
    };
    if (withoutTheFlag) {
      dos.hostCalls.renameat2 = [](int, const char*, int, const char*, unsigned) {
        errno = EINVAL;
        return -1;
      };
      // Between the link and the unlink.
      dos.hostCalls.link = [&count](const char* from, const char* to) {
        const int rc = ::link(from, to);
        count();
        return rc;
      };
    }
    installer::Answers answers;
    answers.rename = {"CONFIG.1KR=CONFIG.OLD", "KN.1KR=KN.OLD"};
    answers.replaceAll = true;
    std::ostringstream out, err;
    ::_exit(installer::runInstallation(dos, answers, "korva-installer", out, err));
  }
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  if (WIFSIGNALED(status)) {
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    return true;
  }
  EXPECT_EQ(WEXITSTATUS(status), 0);
  return false;
}

// C: as the user left it: two files to be renamed, one to be replaced, an old batch file.
void prepare(const TempFolder& c) {
  c.write("CONFIG.1KR", "the user's configuration");
  c.write("KN.1KR", "the user's nucleus");
  c.write("KRVACON.EXE", "the old configurator");
  c.write("TKRVALC.BAT", "the old batch file");
}

TEST(KilledRun, EveryFileIsWholeUnderItsOldOrItsNewNameAfterAKillAtAnyStep) {
  const std::map<std::string, std::string> renamed = {{"CONFIG.1KR", "CONFIG.OLD"},
                                                      {"KN.1KR", "KN.OLD"}};
  const std::map<std::string, std::string> texts = {{"CONFIG.1KR", "the user's configuration"},
                                                    {"KN.1KR", "the user's nucleus"}};
  std::string newBatch;
  {
    TempFolder c;
    prepare(c);
    ASSERT_FALSE(killedAt(c, 0, false));
    newBatch = c.read("TKRVALC.BAT");
    ASSERT_TRUE(newBatch.ends_with(":NODEL\r\n\x1a")) << newBatch;
  }
  for (bool withoutTheFlag : {false, true}) {
    SCOPED_TRACE(withoutTheFlag ? "link and unlink" : "one-step rename");
    int killed = 0;
    for (int step = 1;; ++step) {
      SCOPED_TRACE("killed at step " + std::to_string(step));
      TempFolder c;
      prepare(c);
      const bool wasKilled = killedAt(c, step, withoutTheFlag);
      for (const auto& [oldName, newName] : renamed) {
        const std::string& text = texts.at(oldName);
        // Where the kill came between a link and its unlink, both names hold the file.
        EXPECT_TRUE(c.exists(oldName) || c.exists(newName)) << oldName << " is lost";
        for (const std::string& name : {oldName, newName}) {
          if (c.exists(name)) {
            EXPECT_EQ(c.read(name), text) << name;
          }
        }
        EXPECT_TRUE(wasKilled || !c.exists(oldName)) << oldName;
      }
      EXPECT_EQ(c.read("KRVACON.EXE"), "the old configurator");
      const std::string batch = c.read("TKRVALC.BAT");
      EXPECT_TRUE(batch == "the old batch file" || batch == newBatch) << batch;
      if (!wasKilled) {
        EXPECT_EQ(batch, newBatch);
        EXPECT_FALSE(c.exists("TKRVALC.TMP"));
        break;
      }
      ++killed;
      ASSERT_LT(step, 200) << "the run never ends";
    }
    EXPECT_GE(killed, 10) << "too few steps: the renames, the probe and the batch file's";
  }
}

}  // namespace
