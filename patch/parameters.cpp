/*
 * Builds the texts that name and explain a parameter from its rows in PARAMETERS and
 * PARAMETER_NOTES. Step and accessible names share one helper that puts the record's name in
 * front. The range text gets its unit and sentence from the lookups that swap in the LFO's
 * wording. Nothing here keeps state.
 */
#include "patch/parameters.h"

#include <algorithm>

#include "patch/value_text.h"

namespace quenor {

std::string recordName(ParamGroup group, int record) {
  static constexpr const char* OSCILLATORS[] = {"Osc 1", "Osc 2", "Osc 3", "LFO"};
  static constexpr const char* ENVELOPES[] = {"Amp Env", "Osc Env", "Filters Env"};
  switch (group) {
    case ParamGroup::Oscillator:
      // Clamped, so record 7 gives LFO and -1 gives Osc 1 instead of indexing outside the array.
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

std::string spokenUnitOf(Param key, int record) {
  const ParameterNote& n = PARAMETER_NOTES[static_cast<int>(key)];
  const bool lfo = parameter(key).group == ParamGroup::Oscillator && record == LFO_RECORD;
  // Null falls back to the shared unit, but an empty string replaces it: Frq is in cents on an
  // oscillator and a bare number on the LFO.
  return lfo && n.lfoSpokenUnit ? n.lfoSpokenUnit : n.spokenUnit;
}

std::string descriptionOf(Param key, int record) {
  const ParameterNote& n = PARAMETER_NOTES[static_cast<int>(key)];
  const bool lfo = parameter(key).group == ParamGroup::Oscillator && record == LFO_RECORD;
  return lfo && n.lfoDescription ? n.lfoDescription : n.description;
}

std::string rangeAndMeaningOf(Param key, int record) {
  const Parameter& p = parameter(key);
  std::string range;
  switch (p.kind) {
    case ParamKind::Number: {
      if (key == Param::BaseNote) {
        range = noteText(p.low) + " to " + noteText(p.high);
        break;
      }
      range = std::to_string(p.low) + " to " + std::to_string(p.high);
      const std::string unit = spokenUnitOf(key, record);
      if (!unit.empty()) range += " " + unit;
      break;
    }
    case ParamKind::Switch:
      range = "On or off";
      break;
    case ParamKind::Choice:
      for (std::size_t i = 0; i < p.choices.size(); ++i) {
        // With three choices, i = 1 adds a comma and i = 2 the "or": 11025, 22050 or 44100.
        if (i > 0) range += i + 1 == p.choices.size() ? " or " : ", ";
        range += p.choices[i].name;
      }
      if (!spokenUnitOf(key, record).empty()) range += " " + spokenUnitOf(key, record);
      break;
    case ParamKind::Path:
      range = "A file name";
      break;
    case ParamKind::Hidden:
      // Leaves at once, as the return below would give a lone full stop and space.
      return {};
  }
  return range + ". " + descriptionOf(key, record);
}

}  // namespace quenor
