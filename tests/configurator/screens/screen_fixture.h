#pragma once
// The screens on the in-memory PC, entered directly from a prepared session: no title, load or
// password on the way.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>

#include "configurator/config/configuration.h"
#include "configurator/config/user_table.h"
#include "configurator/forms/panels.h"
#include "configurator/screens/screens.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_folder.h"

namespace screens_testing {

using screens::Route;
using ScreenFunction = Route (*)(screens::Session&);

// Each text typed over the whole width of its field of `panel`, so that the editor moves on to the
// next field by itself, then ENTER.
inline std::string typedFields(forms::PanelId panel, std::span<const std::string_view> texts) {
  std::string keys;
  for (size_t i = 0; i < texts.size(); ++i)
    keys += config::padTo(texts[i], forms::panel(panel).fields[i].width());
  return keys + "{Enter}";
}

// Row and first column of a field of `panel`, where the editor puts the cursor on it.
inline std::pair<int, int> fieldStart(forms::PanelId panel, int index) {
  const forms::PanelField& field = forms::panel(panel).fields[static_cast<size_t>(index)];
  return {field.row, field.firstColumn};
}

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() { config::setDefaults(configuration); }

  // Runs one screen with these keys until it hands control on; every key must be used by then.
  Route run(ScreenFunction screen, std::string_view keys) {
    pc.keys(keys);
    Route next = screen(session);
    EXPECT_EQ(pc.keysLeft(), 0u) << "keys left over\n" << dump();
    return next;
  }

  // Runs one screen until it waits for a key after the script is used up: the screen is then as
  // the user sees it.
  void runUntilWaiting(ScreenFunction screen, std::string_view keys) {
    pc.keys(keys);
    EXPECT_THROW(screen(session), platform::ScriptExhausted) << dump();
  }

  // Runs screens one after another from `route`, as the program's loop does, until a route that
  // is not a screen (End, Leave) or until the script is used up. Returns that route, or the route
  // of the screen that was waiting for a key.
  Route follow(Route route, std::string_view keys) {
    pc.keys(keys);
    try {
      while (route != Route::End && route != Route::Leave && route != Route::Exit)
        route = screens::runScreen(session, route);
    } catch (const platform::ScriptExhausted&) {
    }
    return route;
  }

  // ---- Preparing the configuration as the screens would have recorded it ----
  int addUser(std::string_view userId, std::string_view password = "PW",
              std::string_view storage = "1024") {
    int slot = configuration.addUser();
    config::Entry& env = configuration.entry(slot, 0);
    env[config::env::userId] = config::padTo(userId, 8);
    env[config::env::logonPassword] = config::padTo(password, 8);
    env[config::env::storageSize] = config::padTo(storage, 4);
    env[config::env::autoIplEnvironment] = config::padTo("", 8);
    return slot;
  }
  int addMinidisk(int slot, std::string_view address, std::string_view drive = "C",
                  std::string_view blocks = "100", std::string_view mode = "W") {
    int e = configuration.addDevice(slot, true);
    configuration.entry(slot, e) = {"M",
                                    std::string(address),
                                    std::string(drive),
                                    config::padTo(blocks, 5),
                                    std::string(mode),
                                    config::padTo("", 8),
                                    config::padTo("", 8),
                                    "C"};
    return e;
  }
  int addLink(int slot, std::string_view owner, std::string_view ownerAddress,
              std::string_view address, std::string_view mode = "R") {
    int e = configuration.addDevice(slot, false);
    config::Entry& link = configuration.entry(slot, e);
    link[config::device::deviceKind] = "L";
    link[config::device::ownerUserId] = config::padTo(owner, 8);
    link[config::device::ownerVirtualAddress] = std::string(ownerAddress);
    link[config::device::linkVirtualAddress] = std::string(address);
    link[config::device::linkAccessMode] = std::string(mode);
    return e;
  }

  std::string kindOf(int slot, int entry) const {
    return configuration.entry(slot, entry)[config::device::deviceKind];
  }

  // ---- Reading the screen back ----
  std::string cells(int row, int column, int count) const {
    return testing_support::cells(pc.screen(), row, column, count);
  }
  std::string row(int r) const { return testing_support::trimmedRow(pc.screen(), r); }
  // The message line's text from column 3, without trailing blanks.
  std::string message() const {
    std::string line = row(25);
    return line.size() > 2 ? line.substr(2) : "";
  }
  bool shows(std::string_view text) const {
    return pc.screen().text().find(text) != std::string::npos;
  }
  std::pair<int, int> cursor() const {
    return {pc.screen().cursorRow(), pc.screen().cursorColumn()};
  }
  std::string dump() const { return pc.screen().dump(); }

  testing_support::TestPc machine;  // A: and C: in temporary folders, B: and D: not ready
  platform::MemoryPc& pc = *machine.pc;
  screens::Session session{pc};
  config::Configuration& configuration = session.configuration;
};

}  // namespace screens_testing
