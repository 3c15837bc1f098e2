/*
 * Runs the dialog in which sixteen harmonic sliders shape a test tone. The constructor binds the
 * scroll bars and their value texts into slider objects, and levels() gathers their values for
 * both the renderer and the file writer. Button clicks arrive by control id in onButton(), which
 * starts the load, save, make or play step. The tone and the changedSinceMake mark belong to the
 * panel and outlast the dialog; the file name passes between runs through a setting.
 */
#include "shell/designer/custom_oscillator.h"

#include <QButtonGroup>
#include <QFont>
#include <QLabel>
#include <QScrollBar>
#include <algorithm>

#include "notify/notifications.h"
#include "patch/test_tone.h"
#include "shell/dialogs/labeled_slider.h"
#include "shell/panel/synth_panel.h"
#include "shell/settings/settings.h"

namespace quenor::ui {

using namespace customid;

namespace {

constexpr const char* WORK_OSC = "WORK_OSC";
constexpr const char* NO_WORK_OSC = "X";  // what the setting holds before any file

FileDialogRequest oscillatorDialog(FileDialogRequest::Mode mode, const char* caption,
                                   const std::string& initialName) {
  FileDialogRequest request;
  request.mode = mode;
  request.caption = caption;
  // The lower-case pattern of the format, and the upper-case names of files from elsewhere.
  request.filters = {{"Oscillator (*.osc)", "*.osc *.OSC"}};
  request.initialName = initialName;
  request.defaultExtension = "OSC";
  return request;
}

// The one call of the core's test tone.
bool renderTestTone(Renderer& renderer, const HarmonicLevels& levels, const Patch& output) {
  return quenor::makeTestSound(renderer, levels, output.outputRate, output.stereo != 0,
                               output.sixteenBit != 0);
}

}  // namespace

CustomOscillatorDialog::CustomOscillatorDialog(SynthPanel& panel, QWidget* owner)
    : ProgramDialog(dialogCustom(), owner), panel_(panel) {
  // Bar and text are paired by id: i = 3 finds bar 203 and text 703, and names the bar Harmonic 4.
  for (int i = 0; i < HARMONICS; ++i) {
    auto* bar = controls().find<QScrollBar>(HARMONIC_FIRST + i);
    // A missing bar leaves its entry in sliders_ null, which is why the later loops test the
    // pointer.
    if (!bar) continue;
    bar->setAccessibleName(QStringLiteral("Harmonic %1").arg(i + 1));
    auto* text = controls().find<QLabel>(HARMONIC_FIRST + i + VALUE_TEXT_OFFSET);
    if (text) {
      // "+00" is as wide as its room at the dialog's size: a pixel smaller, the values stand
      // apart instead of running together.
      QFont small = text->font();
      small.setPixelSize(std::max(8, fontInfo().pixelSize() - 2));
      text->setFont(small);
    }
    sliders_[i] =
        std::make_unique<LabeledSlider>(LabeledSlider::Kind::Harmonic, bar, text, int16_t{0},
                                        int16_t{LEVEL_MAX}, std::string(), nullptr);
    sliders_[i]->setValue(0);
  }
  connect(controls().commands(), &QButtonGroup::idClicked, this, &CustomOscillatorDialog::onButton);
  if (QWidget* test = control(TEST)) test->setEnabled(panel_.playbackOn());
}

// Defined here, where LabeledSlider is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
CustomOscillatorDialog::~CustomOscillatorDialog() = default;

LabeledSlider* CustomOscillatorDialog::slider(int harmonic) const {
  // A negative index turns into a huge one, so at() throws for it as it does for 16 and up; the
  // pointer returned can be null.
  return sliders_.at(static_cast<std::size_t>(harmonic)).get();
}

HarmonicLevels CustomOscillatorDialog::levels() const {
  // Zeroed first, so a harmonic without a slider counts as level 0.
  HarmonicLevels levels{};
  for (int i = 0; i < HARMONICS; ++i)
    if (sliders_[i]) levels[i] = sliders_[i]->value();
  return levels;
}

void CustomOscillatorDialog::onButton(int id) {
  switch (id) {
    case LOAD:
      loadOscillator();
      break;
    case SAVE:
      saveOscillator();
      break;
    case MAKE:
      makeTestSound();
      break;
    case TEST:
      panel_.playOutput(false);
      break;
    default:
      break;
  }
}

void CustomOscillatorDialog::makeTestSound() {
  // The test tone replaces the panel's sound in the block: saving or exporting asks for a Make.
  if (renderTestTone(panel_.synth().renderer, levels(), panel_.patch()))
    panel_.patch().changedSinceMake = 1;
}

void CustomOscillatorDialog::loadOscillator() {
  const auto chosen =
      chooseFile(oscillatorDialog(FileDialogRequest::Mode::Open, "Load Oscillator", "*.OSC"));
  const WaitScope wait;
  if (!chosen) return;
  // Read into a local first: on failure the sliders and the remembered name stay as they were.
  HarmonicLevels loaded{};
  int error = 0;
  if (readOscillatorFile(chosen->path, loaded, error) != OscillatorFileStatus::Ok) {
    setStatus("Load error");
    return;
  }
  // Levels outside 0 ... 99 put the thumb at the nearer end.
  for (int i = 0; i < HARMONICS; ++i)
    if (sliders_[i]) sliders_[i]->setValue(loaded[i]);
  setStatus("Loaded");
  oscFileName_ = chosen->path;
}

void CustomOscillatorDialog::saveOscillator() {
  const std::string initial = oscFileName_.empty() ? std::string("*.OSC") : oscFileName_;
  const auto chosen =
      chooseFile(oscillatorDialog(FileDialogRequest::Mode::Save, "Save Oscillator", initial));
  const HarmonicLevels values = levels();
  const WaitScope wait;
  if (!chosen) return;
  int error = 0;
  if (!writeOscillatorFile(chosen->path, values, error)) {
    setStatus("Save error");
    return;
  }
  setStatus("Saved");
  // Reached only after a successful write, so a cancel or an error keeps the earlier name.
  oscFileName_ = chosen->path;
}

void runCustomOscillatorDialog(SynthPanel& panel) {
  CustomOscillatorDialog dialog(panel, panel.window());
  // "X" stands for no name and becomes an empty string, which makes saveOscillator() propose
  // "*.OSC".
  std::string name = readSettingString(WORK_OSC, NO_WORK_OSC);
  if (name == NO_WORK_OSC) name.clear();
  dialog.setOscFileName(name);
  dialog.exec();
  // Runs however the dialog was closed, since the result of exec() is not looked at.
  writeSettingString(WORK_OSC, dialog.oscFileName());
}

}  // namespace quenor::ui
