// The main panel: every control of the Patch, the Make, Test and Save buttons, the preset
// buttons and the Help button. It owns the Synth (the Patch and its Renderer). The Patch is the
// only state: each control is bound to a parameter by the panel's dialog table, a user's change
// of a control is written into the Patch at once, and the controls show the Patch's values of
// the shown pages (after a page change, an undo step, a load or a roll). Showing writes nothing:
// a value beyond a control's range stays in the Patch as it came (the slider's thumb at its end,
// its text the value; a switch checked as Make reads it; no radio button for a value none
// stands for), so every page makes what quenor-render makes of the same file.
#pragma once

#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "patch/document.h"
#include "patch/parameters.h"
#include "patch/synth.h"
#include "shell/dialogs/dialog_builder.h"
#include "shell/panel/panel_table.h"

class QAbstractButton;
class QScrollBar;

namespace quenor::ui {

class LabeledSlider;

class SynthPanel : public QWidget, public PatchObserver {
  Q_OBJECT

 public:
  // buffer: the program's SampleBuffer, SAMPLE_BUFFER_BYTES long, kept for the panel's life.
  // The output settings come from the settings file.
  SynthPanel(uint8_t* buffer, QWidget* parent = nullptr);
  ~SynthPanel() override;

  Synth& synth() { return synth_; }
  Patch& patch() { return synth_.patch; }
  // The Patch's document: its file, its caption, its undo steps. The panel's Load.. and Save..
  // go through it.
  Document& document() { return document_; }
  const BuiltDialog& controls() const { return ui_; }
  QWidget* control(int id) const { return ui_.control(id); }
  LabeledSlider* slider(int barId) const;
  // The bar ids of every slider of the panel, the base note included.
  std::vector<int> sliderIds() const;

  // The File waveform's open dialog; "NA" is offered as "*.WAV".
  void chooseFile();

  // Shows every value of the Patch in the controls of the shown pages, as after a whole preset
  // load (undo and redo put values back this way). Marks nothing.
  void showPatch() { changed(true, patch()); }
  // A sound file dropped on the oscillator area: the shown page's waveform becomes File with
  // that path, as a user change. False (nothing changes) for a path longer than a record holds.
  bool setShownFile(const std::string& path);

  // The command dispatcher: id of the clicked control and the notification code (0 a click).
  // True when it handled the id.
  bool onCommand(int id, int code = 0);

  // Plays the current image; check: refuse before the first Make. The designer's Test calls it
  // without the check. With playback off (no sound device) nothing plays.
  void playOutput(bool check);
  // Off: the Play button is disabled and playOutput does nothing.
  void setPlaybackOn(bool on);
  bool playbackOn() const { return playbackOn_; }

  int shownOscPage() const { return shownOscPage_; }
  int shownEnvPage() const { return shownEnvPage_; }
  // The waveform button checked on the shown oscillator page.
  int shownWaveform() const;
  // The shown oscillator's sound file.
  std::string fileName() const;

  // PatchObserver.
  void changed(bool whole, const Patch& before) override;

 signals:
  // The Help button: the main window shows the Help menu under it.
  void helpRequested(int id);
  // A click on a button, check box or radio button has been handled (its change is in the
  // Patch, a Load.. or Save.. has named its file): the window's step ends here.
  void commandDone(int id);

 private:
  void createSliders();
  void wire();
  void onClicked(int id);
  void setChecked(int id, bool on);
  bool isChecked(int id) const;
  void setSlider(int id, int value);
  int selectedId(int anyButtonOfGroup, int fallback) const;
  // Checks the radio button id of its group; 0 (no button) checks none.
  void select(int anyButtonOfGroup, int id);
  // The record a parameter is shown from, and the shown oscillator's record.
  int recordOf(const Parameter& p) const;
  OscillatorSettings& shownOscillator();
  // The controls of the group show the Patch's values of the shown record.
  void showGroup(ParamGroup group);
  void showAll();
  // A user's toggle of a check box or radio button that sets a parameter: into the Patch.
  void writeControl(int id);
  void showOscillatorPage();
  void showEnvelopePage();
  void applyOscillatorRules();
  void applyEnvelopeRules();
  void nameSliders();
  void nameAreas();

  Synth synth_;
  Document document_{synth_};
  BuiltDialog ui_;
  std::map<int, std::unique_ptr<LabeledSlider>> sliders_;

  // The pages shown: which records the controls show.
  int shownOscPage_ = synthid::OSC_PAGE_FIRST;
  int shownEnvPage_ = synthid::ENV_PAGE_FIRST;
  bool playbackOn_ = true;
};

}  // namespace quenor::ui
