// The toolbar's icons, drawn by the program at every size a zoom asks for: a coin, a laser beam,
// an explosion, a jump, a power-up, a hit, a blip and a die for the eight kinds, and Mutate, Make
// and Play.
#pragma once

#include <QIcon>
#include <QString>

namespace quenor::ui {

// name: a kind's name ("coin", "laser", "explosion", "jump", "powerup", "hit", "blip", "any"),
// "mutate", "make" or "test"; a null icon for any other name.
QIcon toolIcon(const QString& name);

}  // namespace quenor::ui
