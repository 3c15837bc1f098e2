// The names of the undo steps, as the Edit menu shows them ("Undo Cut-off"). A roll's step is
// "Randomize " and the kind's title (soundKindTitle, patch/randomize.h).
#pragma once

#include <string>

namespace quenor::ui {

// The name of the step a change of a panel control makes, for the Edit menu ("Cut-off",
// "Osc 2 Frequency", "Amp Env Stage 3 Time"): by dialog id, with the pages shown (101 ... 104,
// 777 ... 779): the parameter's step name after its record's name. Empty for controls that
// change no value.
std::string stepName(int controlId, int shownOscPage, int shownEnvPage);

}  // namespace quenor::ui
