#include "shell/commands/step_names.h"

#include "patch/parameters.h"
#include "shell/panel/panel_bindings.h"
#include "shell/panel/panel_ids.h"

namespace quenor::ui {

std::string stepName(int controlId, int shownOscPage, int shownEnvPage) {
  if (controlId == synthid::PRESET_LOAD) return "Load Preset";
  const ControlSpec* c = boundControl(controlId);
  if (!c) return {};
  const Param param = *c->param;
  return stepNameOf(param, shownRecord(parameter(param).group, shownOscPage, shownEnvPage));
}

QString soundKindTitle(SoundKind kind) {
  switch (kind) {
    case SoundKind::Coin:
      return QStringLiteral("Coin");
    case SoundKind::Laser:
      return QStringLiteral("Laser");
    case SoundKind::Explosion:
      return QStringLiteral("Explosion");
    case SoundKind::Jump:
      return QStringLiteral("Jump");
    case SoundKind::PowerUp:
      return QStringLiteral("Power-up");
    case SoundKind::Hit:
      return QStringLiteral("Hit");
    case SoundKind::Blip:
      return QStringLiteral("Blip");
    case SoundKind::Any:
      return QStringLiteral("Anything");
  }
  return {};
}

}  // namespace quenor::ui
