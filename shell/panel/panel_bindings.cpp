#include "shell/panel/panel_bindings.h"

#include "shell/panel/panel_table.h"

namespace quenor::ui {

namespace {

bool isBar(const ControlSpec& c) {
  return c.kind == ControlKind::HScrollBar || c.kind == ControlKind::VScrollBar;
}

const ControlSpec* directlyBound(int dialogId) {
  for (const ControlSpec& c : dialogSynth().controls)
    if (c.id == dialogId && c.param) return &c;
  return nullptr;
}

}  // namespace

bool isSliderBar(int dialogId) {
  const ControlSpec* c = directlyBound(dialogId);
  return c && isBar(*c) && parameter(*c->param).kind == ParamKind::Number;
}

int barOf(int dialogId) {
  return !isSliderBar(dialogId) && isSliderBar(dialogId - VALUE_TEXT_OFFSET)
             ? dialogId - VALUE_TEXT_OFFSET
             : dialogId;
}

const ControlSpec* boundControl(int dialogId) {
  if (const ControlSpec* c = directlyBound(dialogId)) return c;
  // Only bars have a value text.
  if (isSliderBar(dialogId - VALUE_TEXT_OFFSET)) return directlyBound(dialogId - VALUE_TEXT_OFFSET);
  return nullptr;
}

int shownRecord(ParamGroup group, int shownOscPage, int shownEnvPage) {
  switch (group) {
    case ParamGroup::Oscillator:
      return shownOscPage - synthid::OSC_PAGE_FIRST;
    case ParamGroup::Envelope:
      return shownEnvPage - synthid::ENV_PAGE_FIRST;
    case ParamGroup::Filter:
    case ParamGroup::Word:
      break;
  }
  return 0;
}

std::optional<Lockable> lockableForControl(int dialogId, int shownOscPage, int shownEnvPage) {
  const ControlSpec* c = boundControl(dialogId);
  if (!c) return std::nullopt;
  const Param param = *c->param;
  return lockableOf(param, shownRecord(parameter(param).group, shownOscPage, shownEnvPage));
}

int buttonFor(Param param, int value) {
  for (const ControlSpec& c : dialogSynth().controls)
    if (c.param == param && c.kind == ControlKind::RadioButton && c.value == value) return c.id;
  return 0;
}

}  // namespace quenor::ui
