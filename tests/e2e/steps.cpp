/*
 * Builds the session options for two terminal programs, walks them through their screens, and runs
 * a program on plain files when no terminal is wanted. The screen steps alternate a wait for known
 * text with the keys that answer it, so input does not reach a screen that is not there yet. They
 * keep no state of their own: the position lies in the session, and each step must be called on
 * the screen where the previous one ended. The run without a terminal goes from prepared strings
 * through fork and exec to a collected status and output.
 */
#include "tests/e2e/steps.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <set>

extern char** environ;

namespace e2e {

// ---- The configurator in tmux ----

SessionOptions configurator(const testing_support::TempFolder& drive) {
  // Nothing starts here; the options take effect when a session is constructed from them, and the
  // folder must still exist then.
  SessionOptions options;
  options.program = KORVA_PROGRAM_KRVACON;
  options.environment = {{"KORVA_DRIVE_C", drive.path().string()}};
  options.workingDirectory = drive.path();
  return options;
}

void startToPassword(TmuxSession& session) {
  SCOPED_TRACE("start");
  ASSERT_TRUE(session.waitFor("To continue, press ENTER."));
  ASSERT_TRUE(session.waitFor("Service Level 4001"));
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("Configuration File Not Found. Using Defaults."));
  ASSERT_TRUE(session.waitFor("Press ENTER to Continue"));
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("C O N F I G U R A T O R    P A S S W O R D"));
}

void startToMenu(TmuxSession& session, const std::string& password) {
  // A fatal assertion returns only from the function it stands in. Without this wrapper a failed
  // start would go on to type the password into whatever screen is showing.
  ASSERT_NO_FATAL_FAILURE(startToPassword(session));
  session.enter(password);
  ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));
}

void restartToMenu(TmuxSession& session, const std::string& password) {
  SCOPED_TRACE("restart");
  ASSERT_TRUE(session.waitFor("To continue, press ENTER."));
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("C O N F I G U R A T O R    P A S S W O R D"));
  session.enter(password);
  ASSERT_TRUE(session.waitFor("F U N C T I O N    M E N U"));
}

void endAndConfirm(TmuxSession& session) {
  session.enter("6");
  ASSERT_TRUE(session.waitFor("Writing configuration file. ARE YOU SURE? Y/N"));
  // The question takes a single key, so no Enter follows; a surplus one would go to the next
  // screen.
  session.sendText("y");
}

void quitAndConfirm(TmuxSession& session) {
  session.enter("5");
  ASSERT_TRUE(session.waitFor("Do you really want to quit and not save any changes? Y/N"));
  session.sendText("y");
}

void addUserOnScreen(TmuxSession& session, const std::string& userId, const std::string& password,
                     const std::string& storage) {
  ASSERT_TRUE(session.waitFor("U S E R    S E L E C T I O N"));
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("U P D A T E    E N V I R O N M E N T"));
  session.sendText(userId);
  session.sendKeys({"Tab"});
  session.sendText(password);
  session.sendKeys({"Tab"});
  session.enter(storage);
  ASSERT_TRUE(session.waitFor("USER FUNCTION SELECTION FOR USER"));
}

void addMinidiskOnScreen(TmuxSession& session, const std::string& address, const std::string& drive,
                         const std::string& blocks, const std::string& mode) {
  ASSERT_TRUE(session.waitFor("M I N I D I S K    L I S T"));
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("U P D A T E    M I N I D I S K"));
  // The address and the drive fill their fields, and the editor moves on by itself.
  session.sendText(address + drive + blocks);
  // The block count does not move the cursor on as the two fields before it do. Address "191",
  // drive "C" and blocks "50" are typed as "191C50", then Tab leads to the mode.
  session.sendKeys({"Tab"});
  session.enter(mode);
  ASSERT_TRUE(session.waitFor("M I N I D I S K    L I S T"));
  ASSERT_TRUE(session.waitFor(address));
}

// ---- The installer in tmux ----

SessionOptions installer(const std::filesystem::path& a, const std::filesystem::path& c) {
  SessionOptions options;
  options.program = KORVA_PROGRAM_INSTALLER;
  options.environment = {{"KORVA_DRIVE_A", a.string()}, {"KORVA_DRIVE_C", c.string()}};
  options.workingDirectory = c;
  return options;
}

void toExistingFiles(TmuxSession& session) {
  ASSERT_TRUE(session.waitFor("To see the list, press ENTER."));
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitFor("EXISTING  KORVA  FILES"));
}

void quitToTermination(TmuxSession& session) {
  session.sendKeys({"F10"});
  ASSERT_TRUE(session.waitFor("You have chosen to QUIT the installation process."));
  session.sendText("q");
  ASSERT_TRUE(session.waitFor("* * *  USER REQUESTED TERMINATION  * * *"));
}

// ---- A program without a terminal ----

Outcome runWithoutTerminal(const Run& run) {
  // Removed on return, so the results must be read into the outcome before that.
  testing_support::TempFolder io;
  if (run.input) io.write("in", *run.input);
  const std::string in = run.input ? (io / "in").string() : "/dev/null";
  const std::string out = run.output ? run.output->string() : (io / "out").string();
  const std::string err = (io / "err").string();

  // Everything the child needs is made before the fork: after it, only system calls.
  std::vector<std::string> words{run.program};
  words.insert(words.end(), run.arguments.begin(), run.arguments.end());
  std::vector<char*> argv;
  // These pointers refer into the strings of `words`, which must not grow or change from here
  // until the exec.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables;
  // Names to drop from the inherited variables. Those about to be set are dropped too, so the
  // child never gets two entries for one name: with TERM unset and LANG=C set, both inherited
  // entries go and only LANG=C is added. A name in both lists ends up set.
  std::set<std::string> left(run.unset.begin(), run.unset.end());
  for (const auto& [name, value] : run.environment) left.insert(name);
  for (char** entry = environ; *entry; ++entry) {
    const std::string variable(*entry);
    if (!left.contains(variable.substr(0, variable.find('=')))) variables.push_back(variable);
  }
  for (const auto& [name, value] : run.environment) variables.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  const std::string folder = run.workingDirectory.string();

  const pid_t child = ::fork();
  if (child == 0) {
    if (run.ownSession) ::setsid();
    // Comes before the opens and the exec, so a relative output or program path is resolved in the
    // working folder. 127 is the status a shell gives for a command it cannot find.
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(127);
    const std::string* files[] = {&in, &out, &err};
    for (int fd = 0; fd < 3; ++fd) {
      const int opened =
          ::open(files[fd]->c_str(), fd == 0 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (opened < 0 || ::dup2(opened, fd) < 0) ::_exit(127);
      // If the parent had this descriptor closed, open may return the very number wanted; closing
      // it then would take the stream away again.
      if (opened != fd) ::close(opened);
    }
    ::execve(run.program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  Outcome outcome;
  // A failed fork leaves the status at -1, which no ended child can give.
  if (child < 0) return outcome;
  int status = 0;
  // A signal caught by the test process can interrupt the wait; giving up then would leave the
  // child unreaped and the status unset.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // An exit with 3 gives 3; an end by SIGTERM, signal 15, gives 143.
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // With an output path from the caller, `out` stays empty and the text is in that file.
  if (!run.output) outcome.out = io.read("out");
  outcome.err = io.read("err");
  return outcome;
}

}  // namespace e2e
