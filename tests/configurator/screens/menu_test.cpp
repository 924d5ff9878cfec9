/*
 * Scripted keys drive the function menu and its quit question, and the returned route is checked;
 * run() also fails if a key is left unread.
 */
#include <gtest/gtest.h>

#include "tests/configurator/screens/screen_fixture.h"

namespace {

using screens::Route;
using screens_testing::ScreenTest;

class FunctionMenu : public ScreenTest {};

TEST_F(FunctionMenu, EachChoiceLeadsToItsScreen) {
  const std::pair<std::string_view, Route> choices[] = {
      {"1", Route::SystemConfiguration},  {"2", Route::SystemOptions}, {"3", Route::UserSelection},
      {"4", Route::ConfiguratorPassword}, {"5", Route::Quit},          {"6", Route::End},
  };
  for (const auto& [key, route] : choices) {
    SCOPED_TRACE(key);
    // F3 between the choice and ENTER must neither leave the menu nor change the choice.
    EXPECT_EQ(run(screens::showMenu, std::string(key) + "{F3}{Enter}"), route);
  }
}

TEST_F(FunctionMenu, QuitQuestionLeavesOnlyOnY) {
  // Choosing 5 first leaves the menu on the screen, as it is when the question is asked.
  run(screens::showMenu, "5{Enter}");
  EXPECT_EQ(run(screens::quitQuestion, "x"), Route::ResumeMenu);
  EXPECT_EQ(row(25), "");
  EXPECT_EQ(run(screens::quitQuestion, "y"), Route::Leave);
}

}  // namespace
