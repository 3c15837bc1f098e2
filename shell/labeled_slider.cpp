#include "shell/labeled_slider.h"

#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <cstdio>

#include "patch/patch.h"

namespace quenor::ui {

namespace {

constexpr int NOTE_LAST = 96;  // C8
constexpr int NOTE_PAGE = 12;  // an octave
constexpr std::size_t VALUE_TEXT_BYTES = 20;

constexpr const char* NOTE_NAMES[12] = {"C ", "C#", "D ", "D#", "E ", "F ",
                                        "F#", "G ", "G#", "A ", "A#", "B "};

}  // namespace

LabeledSlider::LabeledSlider(Kind kind, QScrollBar* bar, QLabel* valueText, int16_t start,
                             int16_t end, std::string unit, Patch* patch)
    : QObject(nullptr),
      kind_(kind),
      bar_(bar),
      valueText_(valueText),
      start_(start),
      end_(end),
      unit_(std::move(unit)),
      patch_(patch) {
  const int span = end_ - start_;
  {
    const QSignalBlocker blocker(bar_);
    bar_->setRange(std::min(0, span), std::max(0, span));
    bar_->setSingleStep(1);
    bar_->setPageStep(kind_ == Kind::Note ? NOTE_PAGE : pageStepFor(span));
    bar_->setValue(0);
  }
  // Once through the horizontal handler: a parameter slider shows start, the note slider "C 0";
  // the harmonic slider ignores horizontal events and keeps the form's text until it is set.
  if (kind_ == Kind::Parameter) horizontalUpdate(0);
  if (kind_ == Kind::Note) noteUpdate(0);

  // actionTriggered comes for every user scroll action, also for an arrow click at the end of
  // the bar where the value stays; dragging with tracking on sends one for each thumb move.
  connect(bar_, &QScrollBar::actionTriggered, this, &LabeledSlider::onAction);
  connect(bar_, &QScrollBar::sliderReleased, this, &LabeledSlider::onReleased);
}

std::unique_ptr<LabeledSlider> LabeledSlider::noteSlider(QScrollBar* bar, QLabel* valueText,
                                                         Patch* patch) {
  return std::make_unique<LabeledSlider>(Kind::Note, bar, valueText, int16_t{0}, int16_t{NOTE_LAST},
                                         std::string(), patch);
}

int LabeledSlider::pageStepFor(int span) {
  switch (span) {
    case 127:
    case 128:
    case 254:
    case 255:
    case 256:
      return 16;
    default:
      break;
  }
  if (span % 100 == 0) return 50;
  return span / 10;
}

QString LabeledSlider::noteText(int position) {
  char text[VALUE_TEXT_BYTES];
  std::snprintf(text, sizeof text, "%s%u", NOTE_NAMES[((position % 12) + 12) % 12],
                static_cast<unsigned>(position / 12));
  return QString::fromLatin1(text);
}

void LabeledSlider::setValue(int value) {
  const bool vertical = bar_->orientation() == Qt::Vertical;
  const int position =
      std::clamp(vertical ? end_ - value : value - start_, bar_->minimum(), bar_->maximum());
  {
    const QSignalBlocker blocker(bar_);
    bar_->setValue(position);
  }
  if (vertical)
    verticalUpdate(position);
  else if (kind_ == Kind::Note)
    noteUpdate(position);
  else
    horizontalUpdate(position);
}

void LabeledSlider::setUserValue(int value) {
  setValue(value);
  if (kind_ != Kind::Harmonic && patch_) patch_->markChanged();
  emit userMoved(this->value());
}

bool LabeledSlider::respond(int position) {
  const bool vertical = bar_->orientation() == Qt::Vertical;
  switch (kind_) {
    case Kind::Parameter:
      if (vertical)
        verticalUpdate(position);
      else
        horizontalUpdate(position);
      return true;
    case Kind::Harmonic:
      if (!vertical) return false;
      verticalUpdate(position);
      return true;
    case Kind::Note:
      if (vertical) return false;
      noteUpdate(position);
      return true;
  }
  return false;
}

void LabeledSlider::userScrolled(int position) {
  if (!respond(position)) return;
  if (kind_ != Kind::Harmonic && patch_) patch_->markChanged();
  emit userMoved(value());
}

void LabeledSlider::onAction(int) {
  // The bar has moved its thumb already (clamped to its range); its value follows after this.
  userScrolled(bar_->sliderPosition());
}

void LabeledSlider::onReleased() { userScrolled(bar_->sliderPosition()); }

void LabeledSlider::verticalUpdate(int position) {
  stored_ = static_cast<int16_t>(end_ - position);
  char text[VALUE_TEXT_BYTES];
  const char* format = kind_ == Kind::Harmonic ? "%+03d %s" : "%+05d %s";
  std::snprintf(text, sizeof text, format, static_cast<int>(value()), unit_.c_str());
  show(text);
}

void LabeledSlider::horizontalUpdate(int position) {
  stored_ = static_cast<int16_t>(position);
  char text[VALUE_TEXT_BYTES];
  std::snprintf(text, sizeof text, "%+05d %s", static_cast<int>(value()), unit_.c_str());
  show(text);
}

void LabeledSlider::noteUpdate(int position) {
  stored_ = static_cast<int16_t>(position);
  show(noteText(position).toLatin1().constData());
}

void LabeledSlider::show(const char* text) {
  text_ = QString::fromLatin1(text);
  if (valueText_) valueText_->setText(text_);
  bar_->setAccessibleDescription(text_);
}

}  // namespace quenor::ui
