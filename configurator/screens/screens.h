#pragma once
// The configurator's screens. Each shows its panel, lets the user work on it and returns the
// Route where control goes next; none knows which screen comes before or after it.

#include <string>

#include "configurator/items/field_rules.h"
#include "configurator/screens/session.h"

namespace screens {

enum class Title { Continue, Stopped };
// The title panel: waits for Enter. A single character C5h stops the program on the spot.
Title titleScreen(Session& session);
// The configurator password: ShowMenu when the right one was given, Leave after F10.
Route passwordScreen(Session& session);

// The function menu, drawn anew or only read again, and the QUIT question.
Route showMenu(Session& session);
Route resumeMenuInput(Session& session);
Route quitQuestion(Session& session);

// Menu choices 1, 2 and 4.
Route systemConfigurationScreen(Session& session);
Route systemOptionsScreen(Session& session);
Route configuratorPasswordScreen(Session& session);

// Menu choice 3 and the screens behind it.
Route userSelectionScreen(Session& session);
Route userFunctionSelectionScreen(Session& session);
Route userEnvironmentScreen(Session& session);
Route minidiskListScreen(Session& session);
Route minidiskUpdateScreen(Session& session);
Route linkListScreen(Session& session);
Route linkUpdateScreen(Session& session);

using items::isBlank;

// A one-digit choice field (the menu, the user function selection) as a number: a digit gives
// its value, anything else (a letter, a blank) 0.
int choiceOf(const std::string& text);

// Shows a failure's message and makes its field the editor's start field. True when there was a
// failure.
bool showFailure(forms::Forms& forms, const items::FieldCheck& check);

// Runs the screen that `route` names and returns where control goes next; End, Leave and Exit,
// which are not screens, come back unchanged.
Route runScreen(Session& session, Route route);

}  // namespace screens
