/*
 * Turns a dialog id into an undo step's name: fixed for a preset load, otherwise from the bound
 * parameter and the record the pages select.
 */
#include "shell/commands/step_names.h"

#include "patch/parameters.h"
#include "shell/panel/panel_bindings.h"
#include "shell/panel/panel_table.h"

namespace quenor::ui {

std::string stepName(int controlId, int shownOscPage, int shownEnvPage) {
  if (controlId == synthid::PRESET_LOAD) return "Load Preset";
  const ControlSpec* c = boundControl(controlId);
  if (!c) return {};
  const Param param = *c->param;
  return stepNameOf(param, shownRecord(parameter(param).group, shownOscPage, shownEnvPage));
}

}  // namespace quenor::ui
