// Values typed into a slider's text: a double-click on the text opens an editor over it with the
// exact number (or, for the base note, the note name); Enter applies it, Escape, a click
// elsewhere or a focus change cancels it.
#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>

namespace quenor::ui {

class SynthPanel;

class ValueEditor : public QObject {
 public:
  explicit ValueEditor(SynthPanel* panel);
  ~ValueEditor() override;
  ValueEditor(const ValueEditor&) = delete;
  ValueEditor& operator=(const ValueEditor&) = delete;

  // An editor over the value text with the exact number. False for a control that is no
  // slider's text, or whose slider is disabled.
  bool open(int valueTextId);
  // Applies the typed value (clamped to the slider's range) when apply, and closes the editor;
  // nothing when none is open.
  void close(bool apply);
  QLineEdit* editor() const { return editor_; }
  // The bar of the slider being edited (meaningful while an editor is open).
  int editedBar() const { return editedBar_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  SynthPanel* panel_;
  QPointer<QLineEdit> editor_;
  int editedBar_ = 0;
};

}  // namespace quenor::ui
