/*
 * Turns a control's dialog id into the words that name an edit, and a sound kind into its title.
 * Oscillator and envelope controls are shared between pages, so stepName also needs the pages
 * shown when the edit was made. A slider's value text is first mapped to its bar, so both give the
 * same name.
 */
#include "shell/step_names.h"

#include <algorithm>
#include <iterator>

#include "shell/synth_panel.h"

namespace quenor::ui {

using namespace synthid;

namespace {

// The bars of the panel's sliders; their value texts have the bar's id + 500.
constexpr int SLIDER_BARS[] = {OSC_LFO_DEPTH,
                               OSC_PULSE_WIDTH,
                               OSC_FREQUENCY,
                               OSC_AMPLITUDE,
                               OSC_ENV_DEPTH,
                               FILTER_CUTOFF,
                               FILTER_PRE,
                               FILTER_ENV_DEPTH,
                               FILTER_EMPHASIS,
                               FILTER_LOW_HIGH,
                               FILTER_BAND_MIX,
                               FILTER_LFO_DEPTH,
                               STAGE_TIME_FIRST,
                               STAGE_TIME_FIRST + 1,
                               STAGE_TIME_FIRST + 2,
                               STAGE_TIME_FIRST + 3,
                               STAGE_TIME_FIRST + 4,
                               STAGE_LEVEL_FIRST,
                               STAGE_LEVEL_FIRST + 1,
                               STAGE_LEVEL_FIRST + 2,
                               STAGE_LEVEL_FIRST + 3,
                               STAGE_LEVEL_FIRST + 4,
                               BASE_NOTE};

}  // namespace

bool isSliderBar(int id) {
  return std::find(std::begin(SLIDER_BARS), std::end(SLIDER_BARS), id) != std::end(SLIDER_BARS);
}

// A value text's id becomes its bar's.
int barOf(int id) {
  // An id that is itself a bar is kept even if another bar lies one offset below it. Any other id
  // that leads to no bar also comes back unchanged.
  return !isSliderBar(id) && isSliderBar(id - VALUE_TEXT_OFFSET) ? id - VALUE_TEXT_OFFSET : id;
}

// Gives an empty string for a control that has no name here. The page arguments are dialog ids,
// not indexes.
std::string stepName(int controlId, int shownOscPage, int shownEnvPage) {
  static constexpr const char* OSC_PAGES[] = {"Osc 1", "Osc 2", "Osc 3", "LFO"};
  static constexpr const char* ENV_PAGES[] = {"Amp Env", "Osc Env", "Filters Env"};
  // The tables are in page order, so the distance from the first page's id is the index:
  // OSC_PAGE_FIRST + 2 gives "Osc 3 ". Ids outside the pages are clamped to the nearest one.
  const std::string osc =
      std::string(OSC_PAGES[std::clamp(shownOscPage - OSC_PAGE_FIRST, 0, 3)]) + " ";
  const std::string env =
      std::string(ENV_PAGES[std::clamp(shownEnvPage - ENV_PAGE_FIRST, 0, 2)]) + " ";
  const int id = barOf(controlId);
  // The stage ids run on from their first one: on the last envelope page, STAGE_TIME_FIRST + 2
  // becomes "Filters Env Stage 3 Time".
  for (int s = 0; s < 5; ++s) {
    if (id == STAGE_TIME_FIRST + s) return env + "Stage " + std::to_string(s + 1) + " Time";
    if (id == STAGE_LEVEL_FIRST + s) return env + "Stage " + std::to_string(s + 1) + " Level";
  }
  // These four tests need the ids of each radio group to stay in one unbroken run. Every button of
  // a group gives the same name, whichever was picked.
  if (id >= WAVE_TRI && id <= WAVE_FILE) return osc + "Waveform";
  if (id >= FILTER_OFF && id <= FILTER_POST) return "Filter Position";
  if (id >= EFFECT_OFF && id <= EFFECT_LAST) return "Effect";
  if (id >= RATE_11025 && id <= RATE_44100) return "Output Rate";
  switch (id) {
    case OSC_LFO_DEPTH:
      return osc + "Lfo Depth";
    case OSC_PULSE_WIDTH:
      return osc + "Pulse Width";
    case OSC_FREQUENCY:
      return osc + "Frequency";
    case OSC_AMPLITUDE:
      return osc + "Amplitude";
    case OSC_ENV_DEPTH:
      return osc + "Env Depth";
    case MUTE:
      return osc + "Mute";
    case OCTAVE_UP:
      return osc + "+1 Oct";
    case TWO_OCTAVES_UP:
      return osc + "+2 Oct";
    case DETUNE:
      return osc + "Detune";
    case CHOOSE:
      return osc + "Sound File";
    // The envelope prefix is used here and for the stages; the filter's own envelope depth below
    // has no page and so no prefix.
    case LIKE_AMP:
      return env + "Like Amp";
    case FILTER_CUTOFF:
      return "Cut-off";
    case FILTER_PRE:
      return "Pre-gain";
    case FILTER_ENV_DEPTH:
      return "Filter Env Depth";
    case FILTER_EMPHASIS:
      return "Emphasis";
    case FILTER_LOW_HIGH:
      return "Low-High";
    case FILTER_BAND_MIX:
      return "Band Mix";
    case FILTER_LFO_DEPTH:
      return "Filter Lfo Depth";
    case BASE_NOTE:
      return "Base Note";
    case BOOST_AMP:
      return "Boost Amp";
    case LENGTH_X2:
      return "Length x2";
    case OPT_AMP:
      return "Opt Amp";
    case STEREO:
      return "Stereo";
    case SIXTEEN_BIT:
      return "16 Bit";
    case PRESET_LOAD:
      return "Load Preset";
    default:
      return {};
  }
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
  // Reached only by a value outside the enumerators. The switch has no default, which lets a
  // compiler warn when a new kind is not given a title.
  return {};
}

}  // namespace quenor::ui
