/*
 * Turns the outcome of checking or writing the configuration into a bool and, on failure, a
 * message. Success returns true without a pause; a failure leaves its reason on the screen, waits
 * for ENTER and returns false. The configuration is only read here, and the file work itself is
 * left to config::writeConfigurationFile.
 */
#include "configurator/commit/write.h"

#include "configurator/config/files.h"
#include "configurator/config/writer.h"

namespace commit {
namespace {

constexpr std::string_view kBanner = " WRITING CONFIGURATOR FILE ";
constexpr int kBannerColumn = 26;

std::string notWritten() {
  return "Configuration file NOT written. " + std::string(config::kConfigFileName) +
         " has not been changed.";
}

void waitForEnter(forms::Forms& forms) {
  platform::TextScreen& screen = forms.screen();
  screen.writeLine(" ");
  screen.write(forms::kPressEnterForMenu);
  forms.waitForEnter();
}

}  // namespace

bool recordsFit(forms::Forms& forms, const config::Configuration& configuration) {
  const std::optional<config::ValueTooLong> tooLong = config::findValueTooLong(configuration);
  if (!tooLong) return true;
  platform::TextScreen& screen = forms.screen();
  screen.clear();
  screen.writeLine(config::kValueTooLong);
  // With an empty userId the line starts at "record"; otherwise "user" and the USERID come first.
  screen.writeLine((tooLong->userId.empty() ? "" : "user " + tooLong->userId + ", ") + "record " +
                   tooLong->record + ", value");
  screen.writeLine(tooLong->value);
  reportNotWritten(forms);
  return false;
}

void reportNotWritten(forms::Forms& forms) {
  forms.screen().writeLine(notWritten());
  waitForEnter(forms);
}

bool writeConfiguration(forms::Forms& forms, const config::Configuration& configuration,
                        std::string* notKept) {
  using Status = config::FileWrite::Status;
  forms.showBanner(kBanner, kBannerColumn);
  platform::TextScreen& screen = forms.screen();
  screen.flush();  // the banner stays up while the file is written and flushed to the disk
  const config::FileWrite result = config::writeConfigurationFile(forms.pc().dos(), configuration);
  const std::string reason(platform::describe(result.error));
  // Done before the switch because a successful write can carry this reason too; without one, the
  // caller's string keeps what it held.
  if (notKept && !result.notKept.empty()) *notKept = result.notKept;
  switch (result.status) {
    case Status::Written:
      return true;
    // The file has been written here, so notWritten() would be untrue and is left out, yet the
    // result is still false.
    case Status::NotConfirmed:
      // Another END writes it once more.
      screen.writeLine(std::string(config::kConfigFileName) +
                       " written, but not confirmed on the disk: " + reason);
      break;
    case Status::Failed:
      screen.writeLine(result.step + ": " + reason);
      screen.writeLine(notWritten());
      break;
  }
  waitForEnter(forms);
  return false;
}

}  // namespace commit
