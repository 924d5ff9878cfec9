#include "platform/command_line.h"

#include <CLI/CLI.hpp>
#include <string_view>

#include "build_settings.h"

namespace platform::command_line {
namespace {

// The parser quotes the argument it did not understand; an escape sequence in it must not reach
// the terminal raw. C0 controls, DEL and the C1 controls of UTF-8 are shown as \xHH.
std::string escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  auto hex = [&out](unsigned char byte) {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (byte < 0x20 || byte == 0x7F) {
      hex(byte);
    } else if (c1) {
      hex(byte);
      hex(static_cast<unsigned char>(text[++i]));
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

Parsed parse(const ProgramText& text, const std::vector<std::string>& arguments, std::ostream& out,
             std::ostream& err, const std::function<void(CLI::App&)>& addCommands) {
  CLI::App parser(text.description, text.name);
  parser.set_help_flag("-h,--help", "Print this help and exit");
  parser.set_version_flag("--version", text.name + " " + KORVA_VERSION,
                          "Print the version and exit");
  parser.footer(text.footer);
  parser.get_formatter()->column_width(20);
  // One line and where to look, as Unix programs answer; the whole usage is a --help away.
  parser.failure_message([name = text.name](const CLI::App*, const CLI::Error& error) {
    return name + ": " + escaped(error.what()) + "\nTry '" + name + " --help'.\n";
  });
  if (addCommands) addCommands(parser);

  // The parser takes the arguments last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    parser.parse(std::move(reversed));
  } catch (const CLI::ParseError& error) {
    const int status = parser.exit(error, out, err);
    return {.exitNow = true, .exitStatus = status == 0 ? 0 : kExitUsage};
  }
  return {};
}

std::vector<std::string> arguments(int argc, const char* const* argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

}  // namespace platform::command_line
