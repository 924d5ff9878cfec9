// The configurator's subcommands run as a script runs them: the real program, without a terminal
// (a session of its own, so that no password can be asked for), on a C: in a temporary folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/steps.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/json_schemas.h"
#include "tests/support/temp_folder.h"

namespace {

using Result = e2e::Outcome;
using testing_support::TempFolder;

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class Subcommands : public ::testing::Test {
 protected:
  // krvacon with these arguments on C:, in a session of its own, without KRVACON_PASSWORD unless
  // `env` sets it.
  Result run(std::vector<std::string> args, std::map<std::string, std::string> env = {},
             const std::string& input = "") {
    env.emplace("KORVA_DRIVE_C", c.path().string());
    return e2e::runWithoutTerminal({.program = KORVA_PROGRAM_KRVACON,
                                    .arguments = std::move(args),
                                    .workingDirectory = c.path(),
                                    .environment = std::move(env),
                                    .unset = {"KRVACON_PASSWORD"},
                                    .input = input,
                                    .ownSession = true});
  }

  TempFolder c;
  TempFolder io;
};

TEST_F(Subcommands, ExportImportShowAndCheckFromTheCommandLine) {
  const std::map<std::string, std::string> password = {{"KRVACON_PASSWORD", "quartz"}};
  const std::string json = R"({"version": 1, "configPassword": "SECRET",
      "system": {"autologUserId": "MAINT"},
      "users": [{"userId": "MAINT", "logonPassword": "MPW", "storageSize": "1024",
                 "devices": [{"kind": "minidisk", "virtualAddress": "191", "driveId": "C",
                              "blockCount": "100", "accessMode": "W"}]}]})";
  Result r = run({"import", "--allocate", "-"}, password, json);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "C:MAINT.191 allocated: 100 blocks\n" + (c / "CONFIG.1KR").string() + " written\n");
  EXPECT_EQ(std::filesystem::file_size(c / "MAINT.191"), 51200u);
  const std::string written = c.read("CONFIG.1KR");

  // The new password guards the file now; nothing can be asked for without a terminal.
  EXPECT_EQ(run({"export"}, password).status, 1);
  r = run({"export"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("KRVACON_PASSWORD"), std::string::npos);
  r = run({"export"}, {{"KRVACON_PASSWORD", "secret"}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(testing_support::exportSchemaViolations(r.out), "") << r.out;
  std::ofstream(io / "config.json") << r.out;

  // Into another file named on the command line, then back over CONFIG.1KR: the same bytes.
  r = run({"import", (io / "config.json").string(), (io / "COPY.1KR").string()}, password);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(io.read("COPY.1KR"), written);
  r = run({"import", (io / "config.json").string()}, {{"KRVACON_PASSWORD", "secret"}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(c.read("CONFIG.1KR"), written);

  r = run({"show"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("User MAINT"), std::string::npos);
  EXPECT_EQ(r.out.find("MPW"), std::string::npos);

  r = run({"check"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "File C:KN.1KR not found\nFile C:VELD.1KR not found\nFile C:KNMSG.1KR not found\n"
            "File C:TWS.1KR not found\nFile C:ZORAK.1KR not found\n");
  EXPECT_EQ(run({"check", (io / "NONE.1KR").string()}).status, 2);
}

// Every import keeps what it replaced; history lists, shows and restores it, and the switch in
// the environment turns it off.
TEST_F(Subcommands, HistoryListsShowsAndRestoresWhatTheWritesReplaced) {
  const std::map<std::string, std::string> password = {{"KRVACON_PASSWORD", "quartz"}};
  const std::string first = R"({"version": 1, "configPassword": "QUARTZ"})";
  const std::string second = R"({"version": 1, "configPassword": "QUARTZ",
      "users": [{"userId": "MAINT", "logonPassword": "MPW", "storageSize": "1024"}]})";
  ASSERT_EQ(run({"import", "-"}, password, first).status, 0);
  const std::string before = c.read("CONFIG.1KR");
  const Result shownBefore = run({"show"});
  ASSERT_EQ(run({"import", "-"}, password, second).status, 0);

  Result r = run({"history"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  EXPECT_EQ(r.out.rfind("1  ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("  import  "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("users added: MAINT"), std::string::npos) << r.out;
  EXPECT_EQ(run({"history", "show", "1"}).out, shownBefore.out);
  EXPECT_EQ(run({"history", "show", "2"}).status, 2);

  r = run({"history", "restore", "1"}, password);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, (c / "CONFIG.1KR").string() + " written\n");
  EXPECT_EQ(c.read("CONFIG.1KR"), before);

  std::map<std::string, std::string> off = password;
  off["KRVACON_NO_HISTORY"] = "1";
  ASSERT_EQ(run({"import", "-"}, off, second).status, 0);
  r = run({"history", "--json"});
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '{'), 2) << "the import kept a version";
  EXPECT_FALSE(std::filesystem::exists(c / "CONFIG.1KR.history"));
  EXPECT_TRUE(std::filesystem::is_directory(c / ".CONFIG.1KR.history"));
}

TEST_F(Subcommands, AUsageErrorExitsTwoAndTouchesNoFile) {
  for (std::vector<std::string> args :
       {std::vector<std::string>{"shwo"}, {"import"}, {"show", "--colour"}, {"check", "A", "B"}}) {
    const Result r = run(args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_NE(r.err, "");
  }
  EXPECT_TRUE(std::filesystem::is_empty(c.path()));
}

// Imports started all at once. The first to take the drive reads its JSON from a pipe that stays
// open, so that every other one meets it holding the drive: one is kept, and only it says written.
TEST_F(Subcommands, OfManyImportsAtOnceOneIsKeptAndOnlyItSaysWritten) {
  constexpr int kImports = 20;
  struct Import {
    pid_t pid = -1;
    int input = -1;  // the write end of its standard input
    int status = -1;
  };
  std::vector<Import> imports(kImports);
  for (int i = 0; i < kImports; ++i) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    if (child == 0) {
      setsid();
      if (chdir(c.path().c_str()) != 0) _exit(127);
      setenv("KORVA_DRIVE_C", c.path().c_str(), 1);
      setenv("KRVACON_PASSWORD", "quartz", 1);
      const std::string out = io / ("out" + std::to_string(i));
      const std::string err = io / ("err" + std::to_string(i));
      if (dup2(pipeEnds[0], 0) < 0) _exit(127);
      for (int fd = 1; fd < 3; ++fd) {
        int opened = open((fd == 1 ? out : err).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (opened < 0 || dup2(opened, fd) < 0) _exit(127);
      }
      for (int j = 0; j <= i; ++j) close(j == i ? pipeEnds[1] : imports[j].input);
      std::string program = KORVA_PROGRAM_KRVACON;
      std::string import = "import";
      std::string input = "-";
      char* argv[] = {program.data(), import.data(), input.data(), nullptr};
      execv(program.c_str(), argv);
      _exit(127);
    }
    close(pipeEnds[0]);
    imports[i].pid = child;
    imports[i].input = pipeEnds[1];
  }
  auto reap = [&imports](int count) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(30);
    while (count > 0 && steady_clock::now() < deadline) {
      int status = 0;
      const pid_t done = waitpid(-1, &status, WNOHANG);
      if (done <= 0) {
        usleep(10000);
        continue;
      }
      for (Import& import : imports)
        if (import.pid == done) import.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      --count;
    }
  };
  reap(kImports - 1);
  int holder = -1;
  for (int i = 0; i < kImports; ++i)
    if (imports[i].status == -1) holder = holder == -1 ? i : -2;
  ASSERT_GE(holder, 0) << "not exactly one import waits holding the drive";
  const std::string json = R"({"version": 1, "configPassword": "QUARTZ", "users": [{"userId": "U)" +
                           std::to_string(holder) +
                           R"(", "logonPassword": "PW", "storageSize": "512"}]})";
  ASSERT_EQ(write(imports[holder].input, json.data(), json.size()),
            static_cast<ssize_t>(json.size()));
  for (const Import& import : imports) close(import.input);
  reap(1);

  for (int i = 0; i < kImports; ++i) {
    SCOPED_TRACE(i);
    const std::string out = readAll(io / ("out" + std::to_string(i)));
    const std::string err = readAll(io / ("err" + std::to_string(i)));
    if (i == holder) {
      EXPECT_EQ(imports[i].status, 0) << err;
      EXPECT_EQ(out, (c / "CONFIG.1KR").string() + " written\n");
    } else {
      EXPECT_EQ(imports[i].status, 2);
      EXPECT_EQ(out, "");
      EXPECT_EQ(err, "krvacon: A configurator or installer is using this drive.\nkrvacon: " +
                         (c / "CONFIG.1KR").string() + " has not been changed.\n");
    }
  }
  const Result shown = run({"show"});
  EXPECT_NE(shown.out.find("Users: 1\nUser U" + std::to_string(holder) + "\n"), std::string::npos)
      << shown.out;
  EXPECT_FALSE(c.exists("CONFIG.UT1"));
}

// What a script meets: the file named is the file read or written, under its own name, and the
// defaults are used only for C: without a CONFIG.1KR, with a word on standard error.
TEST_F(Subcommands, AFileNamedIsTheFileUsedAndNothingIsTakenForDefaultsSilently) {
  const std::map<std::string, std::string> password = {{"KRVACON_PASSWORD", "quartz"}};
  const std::string json = R"({"version": 1, "configPassword": "QUARTZ"})";
  const std::string target = (io / "newcfg.1kr").string();
  Result r = run({"import", "-", target}, password, json);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, target + " written\n");
  EXPECT_TRUE(std::filesystem::is_regular_file(target));
  EXPECT_FALSE(std::filesystem::exists(io / "NEWCFG.1KR"));

  r = run({"check", "-"}, {}, io.read("newcfg.1kr"));
  EXPECT_EQ(r.status, 1) << r.err;  // the system files are not on C:
  r = run({"show", "-"}, {}, io.read("newcfg.1kr"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  const std::string missing = (io / "NOSUCH.1KR").string();
  for (const char* command : {"show", "check", "export"}) {
    SCOPED_TRACE(command);
    r = run({command, missing}, password);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "krvacon: cannot read " + missing + ": no such file\n");
  }
  r = run({"show"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "krvacon: no " + (c / "CONFIG.1KR").string() + ": the built-in defaults are used\n");
}

// On a terminal the password is asked for, and what is typed is not shown.
TEST(SubcommandsOnTerminal, ThePasswordIsAskedWithoutEcho) {
  TempFolder drive;
  e2e::SessionOptions options = e2e::configurator(drive);
  options.arguments = {"show", "--secrets"};
  e2e::TmuxSession session(options);
  ASSERT_TRUE(session.waitFor("Configurator password: "));
  session.enter("quartz");
  ASSERT_TRUE(session.waitForExit());
  EXPECT_EQ(session.exitStatus(), 0) << session.transcript();
  // The defaults' password, shown in capitals as asked for; what was typed never appeared.
  EXPECT_NE(session.transcript().find("QUARTZ"), std::string::npos) << session.transcript();
  EXPECT_EQ(session.transcript().find("quartz"), std::string::npos) << session.transcript();
}

}  // namespace
