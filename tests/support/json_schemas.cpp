/*
 * Runs the validator as a child process and turns its exit status and output into one string. The
 * document goes in, and the output comes back, through files in a temporary folder that is removed
 * on return.
 */
#include "tests/support/json_schemas.h"

#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <cerrno>

#include "tests/support/temp_folder.h"

extern char** environ;

namespace testing_support {

std::string schemaViolations(const std::string& json, const std::string& schemaFile) {
  TempFolder io;
  io.write("document.json", json);
  const std::string document = (io / "document.json").string();
  const std::string said = (io / "said").string();
  std::string python = KORVA_PYTHON3;
  std::string script = KORVA_JSON_VALIDATOR;
  std::string schema = std::string(KORVA_DOC_DIR) + "/" + schemaFile;
  std::string documentArgument = document;
  char* argv[] = {python.data(), script.data(), schema.data(), documentArgument.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Must follow the open of descriptor 1, as the actions run in order; the other way round, errors
  // would miss the file.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, python.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return "the JSON Schema validator did not start: " + python;
  int status = 0;
  // A signal can interrupt the wait, so only EINTR is retried.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::string text = io.read("said");
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return text;  // empty unless it spoke
  // Callers take an empty result for a valid document, so a silent rejection still needs some
  // text.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 1) return text.empty() ? "invalid" : text;
  return "the JSON Schema validator failed (" + python + " " + script + "): " + text;
}

}  // namespace testing_support
