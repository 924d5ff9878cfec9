/*
 * Finds and loads the configuration a subcommand works on, from drive C:, a host path or standard
 * input. A ConfigFile settles which of these it is and the name used in messages; loadConfigFile
 * then fills the configuration and the loader's report, or gives an exit status after saying why.
 * The defaults are set first and the file is read over them. readForOutput wraps this for commands
 * that print, and turns the loader's messages into warnings.
 */
#include "configurator/scripting/config_file.h"

#include <istream>
#include <vector>

#include "configurator/config/files.h"
#include "configurator/config/loader.h"
#include "configurator/scripting/report.h"
#include "platform/dos/host_path.h"

namespace scripting {
namespace {

// The loader shows each record it skips as its 80 columns; the other lines are its messages.
bool isRecord(const std::string& line) {
  return line.size() == config::kRecordLength;
}

std::string cannotRead(const ConfigFile& file, std::string_view reason) {
  return "cannot read " + file.shown() + ": " + std::string(reason);
}

// The bytes of a named file or of standard input; empty on success, else the reason.
std::string readBytes(const ConfigFile& file, std::istream* in, std::string& bytes) {
  if (!file.standardInput())
    return platform::host_path::readFile(file.path(), config::kLargestFile, bytes);
  if (in == nullptr) return "no standard input";
  std::vector<char> buffer(64 * 1024);
  bytes.clear();
  // The last read usually fails for want of a full buffer but still delivers bytes, hence the test
  // of gcount. Of 100000 bytes the first read gives 65536, the second fails with 34464, which are
  // appended, and the third gives 0 and ends the loop.
  while (in->read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in->gcount() > 0) {
    bytes.append(buffer.data(), static_cast<size_t>(in->gcount()));
    // Tested after each piece, so endless input is dropped at most one buffer past the limit.
    if (bytes.size() > config::kLargestFile)
      return "larger than " + std::to_string(config::kLargestFile) + " bytes";
  }
  // The end of input sets the stream's fail state too, so bad() is what tells a real read error
  // from it.
  return in->bad() ? "a read error" : "";
}

}  // namespace

ConfigFile::ConfigFile(const platform::Dos& drives, FileOption option)
    : drives_(drives), option_(std::move(option)) {
  // Every subcommand starts by naming its file: from here on it sees every file made before it.
  drives_.rereadFolders();
  // The order matters: "-" is a path as well, and would otherwise be shown as a file of that name.
  if (standardInput()) {
    shown_ = "standard input";
  } else if (!onDriveC()) {
    shown_ = option_.path;
  } else if (auto host = drives_.hostPath(config::kConfigFileName)) {
    shown_ = host->string();
  } else {
    shown_ = "C:" + std::string(config::kConfigFileName);
  }
}

int loadConfigFile(const ConfigFile& file, config::Configuration& c, config::Spacing spacing,
                   WhenEmpty empty, std::ostream& err, config::LoadReport& report) {
  config::setDefaults(c);
  bool found = true;
  if (file.onDriveC()) {
    config::FileLoad loaded =
        config::inspectConfigurationFile(file.drives(), config::kConfigFileName, c, spacing);
    if (loaded.status == config::LoadStatus::Unreadable) {
      // The text up to the first ": " is cut off, because cannotRead puts the file's shown name in
      // front of the reason.
      fault(err, cannotRead(file, loaded.problem.substr(loaded.problem.find(": ") + 2)));
      return kCommandFileError;
    }
    found = loaded.found;
    report = std::move(loaded.report);
  } else {
    std::string bytes;
    const std::string problem = readBytes(file, file.input(), bytes);
    // This depends on the exact wording readFile gives for a missing file. If that text changes,
    // WhenEmpty::NewFile no longer accepts a file that does not exist yet.
    const bool missing = problem == "no such file";
    if (!problem.empty() && !(missing && empty == WhenEmpty::NewFile)) {
      fault(err, cannotRead(file, problem));
      return kCommandFileError;
    }
    found = !missing;
    report = config::readConfigurationImage(bytes, c, spacing);
  }

  // The loader's lines about an empty file are dropped, so that the caller does not repeat them
  // after the one message given here.
  if (report.records == 0) {
    report.lines.clear();
    report.messageShown = false;
    // Defaults stand in for C:'s own file alone; a named file or standard input without records is
    // an error, as a mistyped name would otherwise print a configuration nobody wrote.
    if (empty == WhenEmpty::Refuse || (empty == WhenEmpty::Defaults && !file.onDriveC())) {
      fault(err, cannotRead(file, found ? "the file is empty" : "no such file"));
      return kCommandFileError;
    }
    if (empty == WhenEmpty::Defaults)
      fault(err, (found ? file.shown() + " is empty" : "no " + file.shown()) +
                     ": the built-in defaults are used");
  }
  // An overfull file is refused even though part of it is already in the configuration, so the
  // caller must not use `c` unless kGoOn is returned.
  if (report.tooMany) {
    for (const std::string& line : report.lines)
      if (!isRecord(line) && !config::trimRight(line).empty())
        fault(err, file.shown() + ": " + line);
    return kCommandFileError;
  }
  return kGoOn;
}

// Warnings do not change the result: a file with unknown tokens is still read and gives kGoOn.
int readForOutput(const platform::Dos& drives, const FileOption& option, config::Configuration& c,
                  std::ostream& err) {
  config::LoadReport report;
  const ConfigFile file(drives, option);
  if (int status =
          loadConfigFile(file, c, config::Spacing::Tokens, WhenEmpty::Defaults, err, report);
      status != kGoOn)
    return status;
  for (const std::string& line : report.lines)
    if (!isRecord(line) && !config::trimRight(line).empty()) warn(err, config::trimRight(line));
  return kGoOn;
}

}  // namespace scripting
