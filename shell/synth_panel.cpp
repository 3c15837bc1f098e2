/*
 * Keeps the panel's widgets and the Patch in step. Clicks reach onCommand, which stores and shows
 * pages, opens dialogs or calls the synth. One set of oscillator controls serves four pages and
 * one set of envelope controls serves three, so a page must be stored before another is shown.
 * Members such as shownOscPage_ and effect_ mirror the radio groups: takeControlValues reads the
 * groups into them and pushRadioValues writes them back, so a push before a take loses a click.
 * syncRequested carries the panel into the Patch, and replaced carries the Patch into the panel.
 */
#include "shell/synth_panel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <array>

#include "notify/notifications.h"
#include "output/conversion.h"
#include "shell/labeled_slider.h"
#include "shell/settings.h"

#if __has_include("output/playback.h")
#include "output/playback.h"
#define QUENOR_HAS_PLAYBACK 1
#endif

namespace quenor::ui {

using namespace synthid;

namespace {

// What createSliders needs for one bar: its dialog id, the ends of its range and the unit for its
// value text. The text's own id is not listed because it is the bar's plus VALUE_TEXT_OFFSET.
struct SliderRange {
  int id;
  int16_t start;
  int16_t end;
  const char* unit;
};

// Every scroll bar of the panel but the base note, with its range and unit.
constexpr SliderRange SLIDERS[] = {
    {OSC_LFO_DEPTH, -500, 500, ""},
    {OSC_PULSE_WIDTH, 1, 99, "%"},
    {OSC_FREQUENCY, -2400, 2400, "khz"},
    {OSC_AMPLITUDE, 0, 255, ""},
    {OSC_ENV_DEPTH, -500, 500, ""},
    {FILTER_CUTOFF, 0, 255, ""},
    {FILTER_PRE, 0, 255, ""},
    {FILTER_ENV_DEPTH, -127, 127, ""},
    {FILTER_EMPHASIS, 0, 256, ""},
    {FILTER_LOW_HIGH, -128, 128, ""},
    {FILTER_BAND_MIX, -128, 128, ""},
    {FILTER_LFO_DEPTH, -127, 127, ""},
    {STAGE_TIME_FIRST + 0, 0, 2000, ""},
    {STAGE_TIME_FIRST + 1, 0, 2000, ""},
    {STAGE_TIME_FIRST + 2, 0, 2000, ""},
    {STAGE_TIME_FIRST + 3, 0, 2000, ""},
    {STAGE_TIME_FIRST + 4, 0, 2000, ""},
    {STAGE_LEVEL_FIRST + 0, 0, 255, ""},
    {STAGE_LEVEL_FIRST + 1, 0, 255, ""},
    {STAGE_LEVEL_FIRST + 2, 0, 255, ""},
    {STAGE_LEVEL_FIRST + 3, 0, 255, ""},
    {STAGE_LEVEL_FIRST + 4, 0, 255, ""},
};

constexpr int STAGES = 5;

// Commands that change no Patch value and so leave the change marks alone.
bool changesNothing(int id) {
  // A page click stores the page being left, but that is no new edit, so it is listed here.
  // LIKE_AMP is handled along with the envelope pages yet is not listed, since it sets a Patch
  // value.
  return id == PRESET_SAVE || id == OUTPUT_SAVE || (id >= OSC_PAGE_FIRST && id <= OSC_PAGE_LFO) ||
         id == MAKE || id == TEST || id == HELP || (id >= ENV_PAGE_FIRST && id <= ENV_PAGE_LAST) ||
         id == PRESET_LOAD;
}

// The stored waveform code of a waveform button, and back (the orders differ).
int16_t waveformCode(int buttonId) {
  // Button ids must not go into the record directly: WAVE_TRI is stored as 2 and WAVE_PULSE as 0.
  // An id that is no waveform button is stored as 1, the saw.
  switch (buttonId) {
    case WAVE_TRI:
      return 2;
    case WAVE_SAW:
      return 1;
    case WAVE_PULSE:
      return 0;
    case WAVE_NOISE:
      return 3;
    case WAVE_FILE:
      return 4;
    default:
      return 1;
  }
}
// A code without a button gives back the second argument, so code 7 leaves the waveform shown
// before in place.
int waveformButton(int16_t code, int unchanged) {
  switch (code) {
    case 0:
      return WAVE_PULSE;
    case 1:
      return WAVE_SAW;
    case 2:
      return WAVE_TRI;
    case 3:
      return WAVE_NOISE;
    case 4:
      return WAVE_FILE;
    default:
      return unchanged;
  }
}

// The extension of a file name without its dot ("WAV" for "*.WAV"); empty when it has none.
std::string extensionOf(const std::string& name) {
  // A dot before the last slash belongs to a folder, so "my.dir/tone" has no extension.
  const auto dot = name.find_last_of('.');
  const auto slash = name.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return name.substr(dot + 1);
}

}  // namespace

// The sliders have to exist before any page is shown, because setSlider does nothing for a bar
// without one.
SynthPanel::SynthPanel(uint8_t* buffer, QWidget* parent)
    : QWidget(parent), synth_(buffer), ui_(buildDialog(dialogSynth(), this)) {
  synth_.owner = static_cast<const QWidget*>(this);
  synth_.patch.setObserver(this);
  createSliders();
  wire();

  // showOscillatorPage pushes these members into the radio groups, so they are set before the
  // first page is shown.
  effect_ = EFFECT_OFF;
  filterPosition_ = FILTER_NORMAL;
  shownOscPage_ = OSC_PAGE_FIRST;
  shownEnvPage_ = ENV_PAGE_FIRST;
  setChecked(STEREO, true);
  setChecked(SIXTEEN_BIT, true);
  setChecked(OPT_AMP, true);
  patch().reserved = 1;

  showOscillatorPage(0);
  showFilter();
  showEnvelopePage(AMP_ENVELOPE);
  setSlider(BASE_NOTE, 48);

  // The rate is held as the dialog id of its button, not as a frequency. The settings replace the
  // ticks made above; with no settings, stereo is on and 16 bit is off.
  outputRate_ = readSettingInt("OUTPUT_RATE", RATE_22050);
  setChecked(STEREO, readSettingInt("STEREO", 1) != 0);
  setChecked(SIXTEEN_BIT, readSettingInt("NUMBITS", 0) != 0);

  // Shows the rate just read; the pages were shown before it was known. The rules come after the
  // pages because they read the waveform and the Like Amp tick those have set.
  pushRadioValues();
  applyOscillatorRules();
  applyEnvelopeRules();
  nameSliders();
}

SynthPanel::~SynthPanel() {
  // Another observer installed in the meantime is left in place.
  if (synth_.patch.observer() == this) synth_.patch.setObserver(nullptr);
}

void SynthPanel::createSliders() {
  for (const SliderRange& s : SLIDERS) {
    auto* bar = ui_.find<QScrollBar>(s.id);
    // A bar the dialog lacks gets no entry; setting it then does nothing and reading it gives 0.
    if (!bar) continue;
    sliders_[s.id] = std::make_unique<LabeledSlider>(LabeledSlider::Kind::Parameter, bar,
                                                     ui_.find<QLabel>(s.id + VALUE_TEXT_OFFSET),
                                                     s.start, s.end, s.unit, &synth_.patch);
  }
  // The base note is not in the table because its slider comes from noteSlider, which takes no
  // range or unit here.
  if (auto* bar = ui_.find<QScrollBar>(BASE_NOTE))
    sliders_[BASE_NOTE] = LabeledSlider::noteSlider(
        bar, ui_.find<QLabel>(BASE_NOTE + VALUE_TEXT_OFFSET), &synth_.patch);
}

// Every path from a click to the Patch and the core starts here: the radio groups and the
// command buttons send their dialog id to the dispatcher; the sliders mark the Patch changed
// themselves.
void SynthPanel::wire() {
  // idClicked follows clicks, not setChecked, so the updates in pushRadioValues do not come back
  // as commands.
  for (QButtonGroup* group : ui_.radioGroups())
    connect(group, &QButtonGroup::idClicked, this, &SynthPanel::onClicked);
  connect(ui_.commands(), &QButtonGroup::idClicked, this, &SynthPanel::onClicked);
}

void SynthPanel::onClicked(int id) { onCommand(id, 0); }

LabeledSlider* SynthPanel::slider(int barId) const {
  const auto it = sliders_.find(barId);
  return it == sliders_.end() ? nullptr : it->second.get();
}

std::vector<int> SynthPanel::sliderIds() const {
  std::vector<int> ids;
  for (const auto& entry : sliders_) ids.push_back(entry.first);
  return ids;
}

// Gives the shown oscillator page a file without a dialog and selects the file waveform. The path
// must be shorter than FILE_PATH_BYTES; an empty or longer one returns false and changes nothing.
// The name and waveform reach the oscillator's record at the next storeOscillatorPage.
bool SynthPanel::setShownFile(const std::string& path) {
  if (path.empty() || path.size() >= FILE_PATH_BYTES) return false;
  takeControlValues();  // the radio groups' values, before they are pushed back below
  patch().markChanged();
  fileName_ = path;
  shownWaveform_ = WAVE_FILE;
  pushRadioValues();
  applyOscillatorRules();
  return true;
}

void SynthPanel::setChecked(int id, bool on) {
  if (auto* button = ui_.find<QAbstractButton>(id)) {
    // Blocks the button's signals so that showing a value does not look like an edit.
    const QSignalBlocker blocker(button);
    button->setChecked(on);
  }
}

bool SynthPanel::isChecked(int id) const {
  const auto* button = ui_.find<QAbstractButton>(id);
  return button && button->isChecked();
}

void SynthPanel::setSlider(int id, int value) {
  if (LabeledSlider* s = slider(id)) s->setValue(value);
}

int SynthPanel::sliderValue(int id) const {
  const LabeledSlider* s = slider(id);
  return s ? s->value() : 0;
}

// The fallback keeps values that no button stands for. An unknown effect id from a preset leaves
// its group with nothing checked, and takeControlValues, which passes effect_ as the fallback,
// then writes the same id back.
int SynthPanel::selectedId(int anyButtonOfGroup, int fallback) const {
  const QButtonGroup* group = ui_.groupOf(anyButtonOfGroup);
  if (!group || group->checkedId() == -1) return fallback;
  return group->checkedId();
}

void SynthPanel::pushRadioValues() {
  // Each pair holds one button of a group, used only to find the group, and the id to select in
  // it.
  const std::array<std::pair<int, int>, 6> values = {{{OSC_PAGE_FIRST, shownOscPage_},
                                                      {WAVE_TRI, shownWaveform_},
                                                      {ENV_PAGE_FIRST, shownEnvPage_},
                                                      {FILTER_OFF, filterPosition_},
                                                      {EFFECT_OFF, effect_},
                                                      {RATE_11025, outputRate_}}};
  for (const auto& [member, value] : values) {
    QButtonGroup* group = ui_.groupOf(member);
    if (!group) continue;
    QAbstractButton* selected = group->button(value);
    for (QAbstractButton* button : group->buttons()) {
      const QSignalBlocker blocker(button);
      if (!selected) {
        // A value no button stands for (a preset's unknown effect id) selects none of them.
        group->setExclusive(false);
        // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted
        // around this call.
        button->setChecked(false);
        group->setExclusive(true);
      } else if (button == selected) {
        button->setChecked(true);
      }
    }
  }
}

// Reads the radio groups into the members, then copies the values that belong to no page into the
// Patch. It can change shownOscPage_ and shownEnvPage_, so a caller that needs the page being left
// must work out its index first.
void SynthPanel::takeControlValues() {
  shownOscPage_ = selectedId(OSC_PAGE_FIRST, shownOscPage_);
  shownWaveform_ = selectedId(WAVE_TRI, shownWaveform_);
  shownEnvPage_ = selectedId(ENV_PAGE_FIRST, shownEnvPage_);
  filterPosition_ = selectedId(FILTER_OFF, filterPosition_);
  effect_ = selectedId(EFFECT_OFF, effect_);
  outputRate_ = selectedId(RATE_11025, outputRate_);

  Patch& p = patch();
  p.baseNote = static_cast<int16_t>(sliderValue(BASE_NOTE));
  // Rate, filter position and effect are stored as button ids, and replaced reads them back as
  // such.
  p.outputRate = static_cast<int16_t>(outputRate_);
  p.filterPosition = static_cast<int16_t>(filterPosition_);
  p.effect = static_cast<int16_t>(effect_);
  p.stereo = isChecked(STEREO);
  p.sixteenBit = isChecked(SIXTEEN_BIT);
  p.boostAmp = isChecked(BOOST_AMP);
  p.lengthX2 = isChecked(LENGTH_X2);
  p.optimiseAmp = isChecked(OPT_AMP);
}

void SynthPanel::storeOscillatorPage(int i) {
  // Brings shownWaveform_ up to date for the last line. The index i was worked out before this
  // call and still names the page whose values the sliders hold.
  takeControlValues();
  // at throws std::out_of_range for an index with no record.
  OscillatorSettings& r = patch().oscillators.at(static_cast<std::size_t>(i));
  r.lfoDepth = static_cast<int16_t>(sliderValue(OSC_LFO_DEPTH));
  r.pulseWidth = static_cast<int16_t>(sliderValue(OSC_PULSE_WIDTH));
  r.frequency = static_cast<int16_t>(sliderValue(OSC_FREQUENCY));
  r.amplitude = static_cast<uint16_t>(sliderValue(OSC_AMPLITUDE));
  r.envDepth = static_cast<int16_t>(sliderValue(OSC_ENV_DEPTH));
  r.mute = isChecked(MUTE);
  r.octaveUp = isChecked(OCTAVE_UP);
  r.twoOctavesUp = isChecked(TWO_OCTAVES_UP);
  r.detune = isChecked(DETUNE);
  // An unchanged name keeps the record's bytes after its terminator, so it saves identically.
  if (r.path() != fileName_) r.setPath(fileName_);
  r.waveform = waveformCode(shownWaveform_);
}

void SynthPanel::showOscillatorPage(int i) {
  const OscillatorSettings& r = patch().oscillators.at(static_cast<std::size_t>(i));
  setSlider(OSC_LFO_DEPTH, r.lfoDepth);
  setSlider(OSC_PULSE_WIDTH, r.pulseWidth);
  setSlider(OSC_FREQUENCY, r.frequency);
  setSlider(OSC_AMPLITUDE, r.amplitude);
  setSlider(OSC_ENV_DEPTH, r.envDepth);
  // The name and waveform are taken from the record before the push below, or the group would go
  // on showing the previous page's waveform.
  fileName_ = r.path();
  shownWaveform_ = waveformButton(r.waveform, shownWaveform_);
  pushRadioValues();
  setChecked(MUTE, r.mute != 0);
  setChecked(OCTAVE_UP, r.octaveUp != 0);
  setChecked(TWO_OCTAVES_UP, r.twoOctavesUp != 0);
  setChecked(DETUNE, r.detune != 0);
  nameSliders();
}

void SynthPanel::storeEnvelopePage(int j) {
  takeControlValues();
  EnvelopeSettings& r = patch().envelopes.at(static_cast<std::size_t>(j));
  for (int s = 0; s < STAGES; ++s) {
    r.time[s] = static_cast<int16_t>(sliderValue(STAGE_TIME_FIRST + s));
    r.level[s] = static_cast<int16_t>(sliderValue(STAGE_LEVEL_FIRST + s));
  }
  r.likeAmp = isChecked(LIKE_AMP);
}

void SynthPanel::showEnvelopePage(int j) {
  const EnvelopeSettings& r = patch().envelopes.at(static_cast<std::size_t>(j));
  for (int s = 0; s < STAGES; ++s) {
    // All stage bars are enabled here whatever the record says. Callers run applyEnvelopeRules
    // afterwards, which disables them again where Like Amp is ticked.
    for (int id : {STAGE_TIME_FIRST + s, STAGE_LEVEL_FIRST + s})
      if (QWidget* bar = control(id)) bar->setEnabled(true);
    setSlider(STAGE_TIME_FIRST + s, r.time[s]);
    setSlider(STAGE_LEVEL_FIRST + s, r.level[s]);
  }
  setChecked(LIKE_AMP, r.likeAmp != 0);
  pushRadioValues();
  nameSliders();
}

// The filter has just one page, so page clicks do not store it; syncRequested does.
void SynthPanel::storeFilter() {
  FilterSettings& f = patch().filter;
  f.cutoff = static_cast<int16_t>(sliderValue(FILTER_CUTOFF));
  f.envDepth = static_cast<int16_t>(sliderValue(FILTER_ENV_DEPTH));
  f.emphasis = static_cast<int16_t>(sliderValue(FILTER_EMPHASIS));
  f.lowHigh = static_cast<int16_t>(sliderValue(FILTER_LOW_HIGH));
  f.bandMix = static_cast<int16_t>(sliderValue(FILTER_BAND_MIX));
  f.lfoDepth = static_cast<int16_t>(sliderValue(FILTER_LFO_DEPTH));
  f.preGain = static_cast<int16_t>(sliderValue(FILTER_PRE));
}

void SynthPanel::showFilter() {
  const FilterSettings& f = patch().filter;
  setSlider(FILTER_CUTOFF, f.cutoff);
  setSlider(FILTER_ENV_DEPTH, f.envDepth);
  setSlider(FILTER_EMPHASIS, f.emphasis);
  setSlider(FILTER_LOW_HIGH, f.lowHigh);
  setSlider(FILTER_BAND_MIX, f.bandMix);
  setSlider(FILTER_LFO_DEPTH, f.lfoDepth);
  setSlider(FILTER_PRE, f.preGain);
}

void SynthPanel::applyOscillatorRules() {
  // The LFO page has its depth and amplitude bars disabled, but they are still filled and stored
  // with the page.
  const bool lfoPage = shownOscPage_ == OSC_PAGE_LFO;
  for (int id : {OSC_LFO_DEPTH, OSC_AMPLITUDE})
    if (QWidget* bar = control(id)) bar->setEnabled(!lfoPage);
  if (QWidget* choose = control(CHOOSE)) choose->setEnabled(shownWaveform_ == WAVE_FILE);
}

void SynthPanel::applyEnvelopeRules() {
  // The first envelope is the amplitude one, which cannot follow itself, so its Like Amp box is
  // disabled.
  if (QWidget* likeAmp = control(LIKE_AMP)) likeAmp->setEnabled(shownEnvPage_ != ENV_PAGE_FIRST);
  // Read from the box, not the Patch, so showEnvelopePage must have set it already.
  const bool stagesOwn = !isChecked(LIKE_AMP);
  for (int s = 0; s < STAGES; ++s)
    for (int id : {STAGE_TIME_FIRST + s, STAGE_LEVEL_FIRST + s})
      if (QWidget* bar = control(id)) bar->setEnabled(stagesOwn);
}

// Screen readers and automation tools find a slider by its label and the page it edits.
void SynthPanel::nameSliders() {
  static constexpr const char* OSC_PAGES[] = {"Osc 1", "Osc 2", "Osc 3", "LFO"};
  static constexpr const char* ENV_PAGES[] = {"Amp Env", "Osc Env", "Filters Env"};
  // The names depend on the shown page, so both show methods end by calling this. The clamp keeps
  // the table index valid for any page id.
  const int osc = std::clamp(shownOscPage_ - OSC_PAGE_FIRST, 0, 3);
  const int env = std::clamp(shownEnvPage_ - ENV_PAGE_FIRST, 0, 2);
  auto name = [this](int id, const QString& text) {
    if (QWidget* bar = control(id)) bar->setAccessibleName(text);
  };
  const QString page = QString::fromLatin1(OSC_PAGES[osc]);
  name(OSC_LFO_DEPTH, page + QStringLiteral(" Lfo"));
  name(OSC_PULSE_WIDTH, page + QStringLiteral(" Pw"));
  name(OSC_FREQUENCY, page + QStringLiteral(" Frq"));
  name(OSC_AMPLITUDE, page + QStringLiteral(" Amp"));
  name(OSC_ENV_DEPTH, page + QStringLiteral(" Env"));
  const QString envelope = QString::fromLatin1(ENV_PAGES[env]);
  // The spoken stage number starts at 1: s = 2 on the second envelope page gives "Osc Env Stage 3
  // Level".
  for (int s = 0; s < STAGES; ++s) {
    name(STAGE_TIME_FIRST + s, QStringLiteral("%1 Stage %2 Time").arg(envelope).arg(s + 1));
    name(STAGE_LEVEL_FIRST + s, QStringLiteral("%1 Stage %2 Level").arg(envelope).arg(s + 1));
  }
  name(FILTER_PRE, QStringLiteral("Filter Pre"));
  name(FILTER_CUTOFF, QStringLiteral("Filter Cut"));
  name(FILTER_EMPHASIS, QStringLiteral("Filter Emph"));
  name(FILTER_ENV_DEPTH, QStringLiteral("Filter Env"));
  name(FILTER_LFO_DEPTH, QStringLiteral("Filter Lfo"));
  name(FILTER_LOW_HIGH, QStringLiteral("Filter L-H"));
  name(FILTER_BAND_MIX, QStringLiteral("Filter L/H-B"));
  name(BASE_NOTE, QStringLiteral("Base Frq"));
}

void SynthPanel::chooseFile() {
  // The placeholder name becomes a pattern, so the dialog starts with "*.WAV" and the default
  // extension is "WAV".
  if (fileName_ == "NA") fileName_ = "*.WAV";
  FileDialogRequest request;
  request.mode = FileDialogRequest::Mode::Open;
  request.caption = "Specify .WAV";
  // The upper-case patterns of the old file system, and the lower-case names of this one.
  request.filters = {{"Oscillator (*.OSC)", "*.OSC *.osc"}, {"Windows .WAV file", "*.WAV *.wav"}};
  request.initialName = fileName_;
  request.defaultExtension = extensionOf(fileName_);
  // The result goes into fileName_ alone; storeOscillatorPage copies it to the record later.
  const auto chosen = quenor::chooseFile(request);
  if (chosen) fileName_ = chosen->path.substr(0, FILE_PATH_BYTES - 1);
}

void SynthPanel::setPlaybackOn(bool on) {
  // Kept as well as the button's state, because playOutput checks it for callers that do not come
  // through the button.
  playbackOn_ = on;
  if (QWidget* play = control(TEST)) play->setEnabled(on);
}

void SynthPanel::playOutput(bool check) {
  if (!playbackOn_) return;
#ifdef QUENOR_HAS_PLAYBACK
  quenor::playOutput(synth_.renderer, synth_.soundMade, check);
#else
  // Until the audio layer is in, Test only refuses before the first Make.
  if (check && !synth_.soundMade)
    errorBox("Can't play", "You must first generate a sound with the MAKE button");
#endif
}

void SynthPanel::loadPresetFromPanel() { synth_.loadPreset(""); }

// Handles one control by its dialog id; any code but 0 is turned away before anything is marked.
// False does not mean that nothing happened: an id that falls to the default has already marked
// the Patch changed.
bool SynthPanel::onCommand(int id, int code) {
  if (code != 0) return false;
  if (!changesNothing(id)) patch().markChanged();

  if (id >= OSC_PAGE_FIRST && id <= OSC_PAGE_LFO) {
    // The group still holds the page being left; takeControlValues inside the store moves it on.
    storeOscillatorPage(shownOscPage_ - OSC_PAGE_FIRST);
    // The same expression as in the store, with a new value: going from Osc 1 to Osc 3, the store
    // gets 0 and this gets 2.
    showOscillatorPage(shownOscPage_ - OSC_PAGE_FIRST);
    applyOscillatorRules();
    return true;
  }
  if ((id >= ENV_PAGE_FIRST && id <= ENV_PAGE_LAST) || id == LIKE_AMP) {
    // Works like the oscillator pages. For a Like Amp click the page stays the same, so the new
    // tick is stored, shown again and applied to the stage bars.
    storeEnvelopePage(shownEnvPage_ - ENV_PAGE_FIRST);
    showEnvelopePage(shownEnvPage_ - ENV_PAGE_FIRST);
    applyEnvelopeRules();
    return true;
  }
  switch (id) {
    case CHOOSE:
      chooseFile();
      return true;
    case WAVE_FILE:
      // Choose is enabled before the dialog opens, so it stays available even if the dialog is
      // cancelled.
      if (QWidget* choose = control(CHOOSE)) choose->setEnabled(true);
      chooseFile();
      return true;
    case WAVE_TRI:
    case WAVE_SAW:
    case WAVE_PULSE:
    case WAVE_NOISE:
      // The waveform itself is not taken here; takeControlValues reads it from the group later.
      if (QWidget* choose = control(CHOOSE)) choose->setEnabled(false);
      return true;
    case MAKE:
      synth_.make();
      return true;
    case TEST:
      playOutput(true);
      return true;
    case PRESET_SAVE:
      takeControlValues();
      synth_.savePreset();
      return true;
    case PRESET_LOAD:
      takeControlValues();
      loadPresetFromPanel();
      return true;
    case OUTPUT_SAVE:
      saveOutput(synth_.renderer, synth_.soundMade);
      return true;
    case HELP:
      emit helpRequested(id);
      return true;
    // These need no work beyond the change mark above; their values are read at the next
    // takeControlValues.
    case STEREO:
    case SIXTEEN_BIT:
    case RATE_11025:
    case RATE_22050:
    case RATE_44100:
      return true;
    default:
      return false;
  }
}

// Stores the shown oscillator and envelope pages only. The hidden ones are already in the Patch,
// because onCommand stores a page when it is left.
void SynthPanel::syncRequested() {
  takeControlValues();
  storeOscillatorPage(shownOscPage_ - OSC_PAGE_FIRST);
  storeEnvelopePage(shownEnvPage_ - ENV_PAGE_FIRST);
  storeFilter();
}

// Shows the Patch's values after they were changed from outside the controls. The pages in view
// stay the same; with whole false, only the base note and the three ticks at the end are
// refreshed.
void SynthPanel::replaced(bool whole) {
  const Patch& p = patch();
  if (whole) {
    showOscillatorPage(shownOscPage_ - OSC_PAGE_FIRST);
    // Needs the waveform that showOscillatorPage has just set.
    applyOscillatorRules();
    showFilter();
    showEnvelopePage(shownEnvPage_ - ENV_PAGE_FIRST);
    applyEnvelopeRules();
    outputRate_ = p.outputRate;
    filterPosition_ = p.filterPosition;
    effect_ = p.effect;
    // The pushes inside the show methods still used the old rate, filter position and effect, so
    // the groups are set once more.
    pushRadioValues();
    setChecked(STEREO, p.stereo != 0);
    setChecked(SIXTEEN_BIT, p.sixteenBit != 0);
  }
  setSlider(BASE_NOTE, p.baseNote);
  setChecked(BOOST_AMP, p.boostAmp != 0);
  setChecked(LENGTH_X2, p.lengthX2 != 0);
  setChecked(OPT_AMP, p.optimiseAmp != 0);
}

}  // namespace quenor::ui
