// KRVACON, the configurator: full screen on the terminal it is started in, or one of the
// subcommands that work on CONFIG.1KR without a screen.

#include <CLI/CLI.hpp>
#include <iostream>

#include "configurator/flow/commands.h"
#include "configurator/flow/configurator.h"
#include "platform/terminal_pc.h"

int main(int argc, char** argv) {
  CLI::App app{
      "KRVACON, the configurator of CONFIG.1KR. Without a subcommand it runs full screen."};
  app.require_subcommand(0, 1);
  const std::string fileHelp =
      "the configuration file (default: CONFIG.1KR on C:, the folder KORVA_DRIVE_C or the current "
      "one)";

  flow::ShowOptions show;
  show.password = flow::passwordFromEnvironmentOrTerminal;
  CLI::App* showApp = app.add_subcommand("show", "The configuration as readable text");
  showApp->add_flag("--secrets", show.secrets,
                    "Show the passwords (asks for the configurator password, or takes "
                    "KRVACON_PASSWORD)");
  showApp->add_option("FILE", show.file, fileHelp);

  flow::CheckOptions check;
  CLI::App* checkApp = app.add_subcommand(
      "check", "The checks of END and of the screens; exit 0 clean, 1 problems, 2 unreadable");
  checkApp->add_option("FILE", check.file, fileHelp);

  flow::ExportOptions exportOptions;
  exportOptions.password = flow::passwordFromEnvironmentOrTerminal;
  CLI::App* exportApp = app.add_subcommand(
      "export", "The configuration as JSON on standard output, passwords included");
  exportApp->add_option("FILE", exportOptions.file, fileHelp);

  flow::ImportOptions import;
  import.password = flow::passwordFromEnvironmentOrTerminal;
  import.standardInput = &std::cin;
  CLI::App* importApp = app.add_subcommand(
      "import", "Checks a JSON configuration with the screens' rules and writes it as END does");
  importApp->add_option("JSON", import.json, "the JSON file; - for standard input")->required();
  importApp->add_option("FILE", import.file, fileHelp);
  importApp->add_flag("--allocate", import.allocate,
                      "Create or enlarge the minidisk files (never shrinks or deletes one)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);
    return status == 0 ? 0 : 2;
  }

  platform::Dos drives = platform::Dos::fromEnvironment();
  if (*showApp) return flow::showCommand(drives, show, std::cout, std::cerr);
  if (*checkApp) return flow::checkCommand(drives, check, std::cout, std::cerr);
  if (*exportApp) return flow::exportCommand(drives, exportOptions, std::cout, std::cerr);
  if (*importApp) return flow::importCommand(drives, import, std::cout, std::cerr);
  return platform::runOnTerminal(flow::runConfigurator);
}
