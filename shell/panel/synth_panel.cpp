#include "shell/panel/synth_panel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <array>

#include "notify/notifications.h"
#include "output/conversion.h"
#include "output/playback.h"
#include "patch/parameters.h"
#include "shell/dialogs/announcer.h"
#include "shell/dialogs/labeled_slider.h"
#include "shell/panel/panel_bindings.h"
#include "shell/settings/settings.h"
#include "shell/settings/sound_export.h"

namespace quenor::ui {

using namespace synthid;

namespace {

constexpr int STAGES = 5;

// Commands that change no Patch value and so leave the change marks alone.
bool changesNothing(int id) {
  return id == PRESET_SAVE || id == OUTPUT_SAVE || (id >= OSC_PAGE_FIRST && id <= OSC_PAGE_LFO) ||
         id == MAKE || id == TEST || id == HELP || (id >= ENV_PAGE_FIRST && id <= ENV_PAGE_LAST) ||
         id == PRESET_LOAD;
}

// The extension of a file name without its dot ("WAV" for "*.WAV"); empty when it has none.
std::string extensionOf(const std::string& name) {
  const auto dot = name.find_last_of('.');
  const auto slash = name.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return name.substr(dot + 1);
}

}  // namespace

SynthPanel::SynthPanel(uint8_t* buffer, QWidget* parent)
    : QWidget(parent), synth_(buffer), ui_(buildDialog(dialogSynth(), this)) {
  synth_.owner = static_cast<const QWidget*>(this);
  synth_.patch.setObserver(this);
  createSliders();
  nameAreas();
  wire();
  setReadingOrder(ui_, dialogSynth());

  // The output format is the settings' (a preset carries none); the rest a fresh Patch's.
  Patch& p = patch();
  p.outputRate = static_cast<int16_t>(readSettingInt("OUTPUT_RATE", RATE_22050));
  p.stereo = readSettingInt("STEREO", 1) != 0;
  p.sixteenBit = readSettingInt("NUMBITS", 0) != 0;
  showAll();
}

SynthPanel::~SynthPanel() {
  if (synth_.patch.observer() == this) synth_.patch.setObserver(nullptr);
}

void SynthPanel::createSliders() {
  for (const ControlSpec& c : dialogSynth().controls) {
    if (!isSliderBar(c.id) || sliders_.count(c.id)) continue;
    auto* bar = ui_.find<QScrollBar>(c.id);
    if (!bar) continue;
    auto* text = ui_.find<QLabel>(c.id + VALUE_TEXT_OFFSET);
    const Parameter& p = parameter(*c.param);
    sliders_[c.id] = p.key == Param::BaseNote ? LabeledSlider::noteSlider(bar, text, &synth_.patch)
                                              : std::make_unique<LabeledSlider>(
                                                    LabeledSlider::Kind::Parameter, bar, text,
                                                    p.low, p.high, p.unit, &synth_.patch);
    // A user's move goes into the Patch at once (the slider marks the change itself).
    connect(sliders_[c.id].get(), &LabeledSlider::userMoved, this,
            [this, &p](int value) { p.set(patch(), recordOf(p), value); });
  }
}

// Every path from a click to the Patch and the core starts here: the radio groups and the
// command buttons send their dialog id to the dispatcher; the sliders mark the Patch changed
// themselves.
void SynthPanel::wire() {
  for (QButtonGroup* group : ui_.radioGroups())
    connect(group, &QButtonGroup::idClicked, this, &SynthPanel::onClicked);
  connect(ui_.commands(), &QButtonGroup::idClicked, this, &SynthPanel::onClicked);
  // A check box or radio button that sets a parameter writes it into the Patch as it toggles,
  // before its click reaches the dispatcher; the panel's own settings are made with the
  // signals blocked.
  for (const ControlSpec& c : dialogSynth().controls) {
    if (!c.param || (c.kind != ControlKind::CheckBox && c.kind != ControlKind::RadioButton))
      continue;
    if (auto* button = ui_.find<QAbstractButton>(c.id))
      connect(button, &QAbstractButton::toggled, this, [this, id = c.id](bool on) {
        if (on || !ui_.groupOf(id)) writeControl(id);
      });
  }
}

void SynthPanel::onClicked(int id) {
  onCommand(id, 0);
  emit commandDone(id);
}

LabeledSlider* SynthPanel::slider(int barId) const {
  const auto it = sliders_.find(barId);
  return it == sliders_.end() ? nullptr : it->second.get();
}

std::vector<int> SynthPanel::sliderIds() const {
  std::vector<int> ids;
  for (const auto& entry : sliders_) ids.push_back(entry.first);
  return ids;
}

bool SynthPanel::setShownFile(const std::string& path) {
  if (path.empty() || path.size() >= FILE_PATH_BYTES) return false;
  patch().markChanged();
  OscillatorSettings& r = shownOscillator();
  if (r.path() != path) r.setPath(path);
  r.waveform = wave::FILE;
  select(WAVE_TRI, WAVE_FILE);
  applyOscillatorRules();
  return true;
}

int SynthPanel::shownWaveform() const { return selectedId(WAVE_TRI, WAVE_SAW); }

std::string SynthPanel::fileName() const {
  return synth_.patch.oscillators.at(static_cast<std::size_t>(shownOscPage_ - OSC_PAGE_FIRST))
      .path();
}

void SynthPanel::setChecked(int id, bool on) {
  if (auto* button = ui_.find<QAbstractButton>(id)) {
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

int SynthPanel::selectedId(int anyButtonOfGroup, int fallback) const {
  const QButtonGroup* group = ui_.groupOf(anyButtonOfGroup);
  if (!group || group->checkedId() == -1) return fallback;
  return group->checkedId();
}

void SynthPanel::select(int anyButtonOfGroup, int id) {
  QButtonGroup* group = ui_.groupOf(anyButtonOfGroup);
  if (!group) return;
  QAbstractButton* selected = group->button(id);
  for (QAbstractButton* button : group->buttons()) {
    const QSignalBlocker blocker(button);
    if (!selected) {
      // A value no button stands for (a preset's unknown effect id) selects none of them.
      group->setExclusive(false);
      button->setChecked(false);
      group->setExclusive(true);
    } else if (button == selected) {
      button->setChecked(true);
    }
  }
}

int SynthPanel::recordOf(const Parameter& p) const {
  return shownRecord(p.group, shownOscPage_, shownEnvPage_);
}

OscillatorSettings& SynthPanel::shownOscillator() {
  return patch().oscillators.at(static_cast<std::size_t>(shownOscPage_ - OSC_PAGE_FIRST));
}

void SynthPanel::showGroup(ParamGroup group) {
  const Patch& p = patch();
  std::array<bool, PARAM_COUNT> shownChoice{};
  for (const ControlSpec& c : dialogSynth().controls) {
    if (!c.param || parameter(*c.param).group != group) continue;
    const Parameter& row = parameter(*c.param);
    const int32_t value = row.get(p, recordOf(row));
    switch (row.kind) {
      case ParamKind::Number:
        setSlider(c.id, value);
        break;
      case ParamKind::Switch:
        setChecked(c.id, switchOn(row.key, value));
        break;
      case ParamKind::Choice:
        // Once per group; a value no button stands for selects none.
        if (shownChoice[static_cast<std::size_t>(row.key)]) break;
        shownChoice[static_cast<std::size_t>(row.key)] = true;
        select(c.id, buttonFor(row.key, value));
        break;
      case ParamKind::Path:
      case ParamKind::Hidden:
        break;
    }
  }
}

void SynthPanel::showOscillatorPage() {
  showGroup(ParamGroup::Oscillator);
  nameSliders();
  applyOscillatorRules();
}

void SynthPanel::showEnvelopePage() {
  for (int s = 0; s < STAGES; ++s)
    for (int id : {STAGE_TIME_FIRST + s, STAGE_LEVEL_FIRST + s})
      if (QWidget* bar = control(id)) bar->setEnabled(true);
  showGroup(ParamGroup::Envelope);
  nameSliders();
  applyEnvelopeRules();
}

void SynthPanel::showAll() {
  select(OSC_PAGE_FIRST, shownOscPage_);
  select(ENV_PAGE_FIRST, shownEnvPage_);
  showOscillatorPage();
  showGroup(ParamGroup::Filter);
  showEnvelopePage();
  showGroup(ParamGroup::Word);
}

void SynthPanel::writeControl(int id) {
  const ControlSpec* c = boundControl(id);
  if (!c || c->id != id) return;
  const Parameter& row = parameter(*c->param);
  if (row.kind == ParamKind::Switch) row.set(patch(), recordOf(row), isChecked(id));
  if (row.kind == ParamKind::Choice) row.set(patch(), recordOf(row), c->value);
}

void SynthPanel::applyOscillatorRules() {
  const bool lfoPage = shownOscPage_ == OSC_PAGE_LFO;
  for (int id : {OSC_LFO_DEPTH, OSC_AMPLITUDE})
    if (QWidget* bar = control(id)) bar->setEnabled(!lfoPage);
  if (QWidget* choose = control(CHOOSE)) choose->setEnabled(shownWaveform() == WAVE_FILE);
}

void SynthPanel::applyEnvelopeRules() {
  if (QWidget* likeAmp = control(LIKE_AMP)) likeAmp->setEnabled(shownEnvPage_ != ENV_PAGE_FIRST);
  const bool stagesOwn = !isChecked(LIKE_AMP);
  for (int s = 0; s < STAGES; ++s)
    for (int id : {STAGE_TIME_FIRST + s, STAGE_LEVEL_FIRST + s})
      if (QWidget* bar = control(id)) bar->setEnabled(stagesOwn);
}

namespace {

// Only a name or description that differs is set: each setting tells a screen reader anew, and
// a roll or a page change would otherwise send all of them again.
void setNameAndMeaning(QWidget* widget, const QString& name, const QString& meaning) {
  if (widget->accessibleName() != name) widget->setAccessibleName(name);
  if (widget->accessibleDescription() != meaning) widget->setAccessibleDescription(meaning);
  const QString tip = name + QStringLiteral(": ") + meaning;
  if (widget->toolTip() != tip) widget->setToolTip(tip);
}

}  // namespace

// Screen readers and automation tools find a control by its label and the page it edits
// ("Osc 2 Frq", "Osc 2 Mute", "Waveform Saw"); its description and tooltip give the range, the
// unit and the meaning from the parameter table.
void SynthPanel::nameSliders() {
  for (const ControlSpec& c : dialogSynth().controls) {
    if (!c.param) continue;
    QWidget* widget = control(c.id);
    if (!widget || (c.kind != ControlKind::HScrollBar && c.kind != ControlKind::VScrollBar &&
                    c.kind != ControlKind::CheckBox && c.kind != ControlKind::RadioButton &&
                    c.kind != ControlKind::PushButton))
      continue;
    const Parameter& p = parameter(*c.param);
    const int record = shownRecord(p.group, shownOscPage_, shownEnvPage_);
    std::string name;
    if (p.kind == ParamKind::Number) {
      name = accessibleNameOf(p.key, record);
    } else if (p.kind == ParamKind::Choice) {
      auto* button = qobject_cast<QAbstractButton*>(widget);
      const std::string shown = button ? button->text().remove(QLatin1Char('&')).toStdString() : "";
      name = stepNameOf(p.key, record) + " " + shown;  // "Osc 1 Waveform Saw", "Effect Echo"
    } else {
      name = stepNameOf(p.key, record);
    }
    setNameAndMeaning(widget, QString::fromStdString(name),
                      QString::fromStdString(rangeAndMeaningOf(p.key, record)));
  }
}

void SynthPanel::nameAreas() {
  // The areas' frames, the pages' buttons and the buttons whose text alone is ambiguous.
  const std::pair<int, const char*> named[] = {
      {OSC_AREA, "OSC, oscillators and LFO"},
      {62, "SVF, filter"},
      {OSC_PAGE_FIRST, "Oscillator page 1"},
      {OSC_PAGE_FIRST + 1, "Oscillator page 2"},
      {OSC_PAGE_FIRST + 2, "Oscillator page 3"},
      {OSC_PAGE_LFO, "LFO page"},
      {ENV_PAGE_FIRST, "Envelope page 1, Amp"},
      {ENV_PAGE_FIRST + 1, "Envelope page 2, Osc"},
      {ENV_PAGE_LAST, "Envelope page 3, Filters"},
      {PRESET_LOAD, "Load preset..."},
      {PRESET_SAVE, "Save preset..."},
      {OUTPUT_SAVE, "Save sound..."},
  };
  for (const auto& [id, name] : named)
    if (QWidget* widget = control(id)) widget->setAccessibleName(QString::fromLatin1(name));
  // The frames without an id, by their place in the table: the effects and the output.
  const auto& controls = dialogSynth().controls;
  for (std::size_t i = 0; i < controls.size() && i < std::size_t(ui_.widgets().size()); ++i) {
    const ControlSpec& c = controls[i];
    if (c.kind != ControlKind::Frame || c.id != NO_ID) continue;
    QWidget* frame = ui_.widgets()[int(i)];
    if (!frame) continue;
    frame->setAccessibleName(c.text[0] == '\0' ? QStringLiteral("EFX, effect")
                                               : QStringLiteral("OUTPUT, output format"));
  }
}

void SynthPanel::chooseFile() {
  OscillatorSettings& r = shownOscillator();
  std::string name = r.path();
  if (name == "NA") name = "*.WAV";
  FileDialogRequest request;
  request.mode = FileDialogRequest::Mode::Open;
  request.caption = "Specify .WAV";
  // The upper-case patterns of the old file system, and the lower-case names of this one.
  request.filters = {{"Oscillator (*.OSC)", "*.OSC *.osc"}, {"Windows .WAV file", "*.WAV *.wav"}};
  request.initialName = name;
  request.defaultExtension = extensionOf(name);
  const auto chosen = quenor::chooseFile(request);
  if (chosen) name = chosen->path.substr(0, FILE_PATH_BYTES - 1);
  // An unchanged name keeps the record's bytes after its terminator, so it saves identically.
  if (r.path() != name) r.setPath(name);
}

void SynthPanel::setPlaybackOn(bool on) {
  playbackOn_ = on;
  if (QWidget* play = control(TEST)) play->setEnabled(on);
}

void SynthPanel::playOutput(bool check) {
  if (!playbackOn_) return;
  quenor::playOutput(synth_.renderer, synth_.soundMade, check);
}

bool SynthPanel::onCommand(int id, int code) {
  if (code != 0) return false;
  if (!changesNothing(id)) patch().markChanged();

  if (id >= OSC_PAGE_FIRST && id <= OSC_PAGE_LFO) {
    shownOscPage_ = selectedId(OSC_PAGE_FIRST, shownOscPage_);
    showOscillatorPage();
    return true;
  }
  if (id >= ENV_PAGE_FIRST && id <= ENV_PAGE_LAST) {
    shownEnvPage_ = selectedId(ENV_PAGE_FIRST, shownEnvPage_);
    showEnvelopePage();
    return true;
  }
  if (id == LIKE_AMP) {
    applyEnvelopeRules();
    return true;
  }
  switch (id) {
    case CHOOSE:
      chooseFile();
      return true;
    case WAVE_FILE:
      if (QWidget* choose = control(CHOOSE)) choose->setEnabled(true);
      chooseFile();
      return true;
    case WAVE_TRI:
    case WAVE_SAW:
    case WAVE_PULSE:
    case WAVE_NOISE:
      if (QWidget* choose = control(CHOOSE)) choose->setEnabled(false);
      return true;
    case MAKE:
      synth_.make();
      return true;
    case TEST:
      playOutput(true);
      return true;
    case PRESET_SAVE:
      if (document_.save() == Synth::SaveResult::Saved) announceSaved(patch().presetPath);
      return true;
    case PRESET_LOAD:
      document_.load("");
      return true;
    case OUTPUT_SAVE: {
      std::string written;
      if (exportSoundFromWindow(synth_, &written)) announceSaved(written);
      return true;
    }
    case HELP:
      emit helpRequested(id);
      return true;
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

// A load, a roll or a preset that ended early: the panel shows what the Patch now holds.
void SynthPanel::changed(bool, const Patch&) { showAll(); }

}  // namespace quenor::ui
