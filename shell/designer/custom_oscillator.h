// The custom oscillator designer: sixteen harmonic levels on vertical sliders, a one-second test
// tone of them (MAKE, then Test), and the levels loaded from and saved to an oscillator file.
// It works on the synth panel's engine and buffer, in the panel's output format, and changes
// nothing in the Patch.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "shell/designer/designer_table.h"
#include "shell/window/program_dialog.h"
#include "soundfiles/oscillator_file.h"

namespace quenor::ui {

class LabeledSlider;
class SynthPanel;

class CustomOscillatorDialog : public ProgramDialog {
  Q_OBJECT

 public:
  // Built on the panel, whose output settings are taken first; the sliders start at 0.
  CustomOscillatorDialog(SynthPanel& panel, QWidget* owner);
  ~CustomOscillatorDialog() override;

  // The sixteen slider values, harmonic 1 first.
  HarmonicLevels levels() const;
  LabeledSlider* slider(int harmonic) const;  // 0 ... 15

  // The last oscillator file loaded or saved here; empty when there is none.
  const std::string& oscFileName() const { return oscFileName_; }
  void setOscFileName(std::string name) { oscFileName_ = std::move(name); }

  // Load.. and Save..: file dialogs, results as one word on the status line, no message box.
  void loadOscillator();
  void saveOscillator();
  // MAKE: the test tone of the levels in the panel's output format; nothing when all are 0.
  void makeTestSound();

  // The command of a clicked button, by dialog id.
  void onButton(int id);

 private:
  SynthPanel& panel_;
  std::array<std::unique_ptr<LabeledSlider>, customid::HARMONICS> sliders_;
  std::string oscFileName_;
};

// The Help menu's "Make a custom oscillator...": opens the designer over the panel's window with
// the last file name (WORK_OSC), returns when it is closed and keeps the file name for next time.
void runCustomOscillatorDialog(SynthPanel& panel);

}  // namespace quenor::ui
