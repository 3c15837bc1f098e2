/*
 * Builds undo and screen-reader texts by looking up the key's PARAMETERS row and putting the
 * record's name, if its group has one, before the row's text.
 */
#include "patch/parameters.h"

#include <algorithm>

namespace quenor {

std::string recordName(ParamGroup group, int record) {
  static constexpr const char* OSCILLATORS[] = {"Osc 1", "Osc 2", "Osc 3", "LFO"};
  static constexpr const char* ENVELOPES[] = {"Amp Env", "Osc Env", "Filters Env"};
  switch (group) {
    case ParamGroup::Oscillator:
      // Clamping keeps the index inside the array: record 7 reads as "LFO", -1 as "Osc 1".
      return OSCILLATORS[std::clamp(record, 0, 3)];
    case ParamGroup::Envelope:
      return ENVELOPES[std::clamp(record, 0, 2)];
    case ParamGroup::Filter:
    case ParamGroup::Word:
      break;
  }
  return {};
}

namespace {

std::string withRecord(const Parameter& p, const char* name, int record) {
  const std::string prefix = recordName(p.group, record);
  // An empty prefix also drops the space, so the filter's step stays "Cut-off".
  return prefix.empty() ? std::string(name) : prefix + " " + name;
}

}  // namespace

std::string stepNameOf(Param key, int record) {
  const Parameter& p = parameter(key);
  return withRecord(p, p.stepName, record);
}

std::string accessibleNameOf(Param key, int record) {
  const Parameter& p = parameter(key);
  return withRecord(p, p.accessibleName, record);
}

}  // namespace quenor
