// Sound > Variations...: a number of rolls of one kind, or mutations of the sound in the panel,
// drawn from consecutive seeds into the sound list, so a game gets eight footsteps that differ.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QRegularExpressionValidator>
#include <QSpinBox>

#include "shell/commands/window_commands.h"
#include "shell/settings/sound_export.h"
#include "shell/window/main_window.h"
#include "shell/window/sound_dock.h"

namespace quenor::ui {

// Runs the dialog modally and passes the answers to makeVariations; Cancel returns before that
// call. The dialog lives on the stack and owns its fields, so they can still be read after exec
// has returned.
void WindowCommands::variations() {
  QDialog dialog(window_);
  dialog.setObjectName(QStringLiteral("variationsDialog"));
  dialog.setWindowTitle(QStringLiteral("Variations"));
  if (window_ && window_->menuWidget()) dialog.setFont(window_->menuWidget()->font());
  auto* form = new QFormLayout(&dialog);
  auto* count = new QSpinBox(&dialog);
  count->setObjectName(QStringLiteral("variations.count"));
  count->setRange(1, 64);
  count->setValue(VARIATIONS_DEFAULT);
  form->addRow(QStringLiteral("&How many:"), count);
  auto* source = new QComboBox(&dialog);
  source->setObjectName(QStringLiteral("variations.kind"));
  // This entry carries no data, unlike the kinds below it. That is how it is told apart after the
  // dialog: an invalid QVariant becomes nullopt, which means mutations.
  source->addItem(QStringLiteral("Mutations of this sound"));
  for (SoundKind kind : SOUND_KINDS) {
    source->addItem(QString::fromUtf8(soundKindTitle(kind)), static_cast<int>(kind));
    // The entry just added is the last one, at count() - 1. With no Randomize so far lastKind_ is
    // empty and equals no kind, so the first entry, Mutations, stays selected.
    if (lastKind_ == kind) source->setCurrentIndex(source->count() - 1);
  }
  form->addRow(QStringLiteral("&Of:"), source);
  auto* seed = new QLineEdit(&dialog);
  seed->setObjectName(QStringLiteral("variations.seed"));
  // Twenty digits are enough for the largest 64-bit number, 18446744073709551615, but they also
  // let larger ones through, such as twenty nines.
  seed->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,20}")), seed));
  // A seed short enough to note and type again (the list shows it with each variation).
  const uint64_t fresh =
      seedSource ? seedSource() : QRandomGenerator::global()->bounded(1, int(SHOWN_SEED_MAX));
  seed->setText(QString::number(fresh));
  seed->setAccessibleDescription(QStringLiteral("The same seed gives the same variations"));
  form->addRow(QStringLiteral("&Seed:"), seed);
  auto* exportThem = new QCheckBox(QStringLiteral("&Export them afterwards"), &dialog);
  exportThem->setObjectName(QStringLiteral("variations.export"));
  // 0 stands for Off, so it selects the second tooltip.
  const int lufs = loudnessSetting();
  exportThem->setToolTip(
      lufs ? QStringLiteral("All at %1 LUFS (Sound > Loudness)").arg(lufs)
           : QStringLiteral("At the loudness Make gives (Sound > Loudness: Off)"));
  form->addRow(exportThem);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted) return;
  bool ok = false;
  // The validator does not hold back the OK button, so the field can be empty or hold a number
  // above 64 bits. Either leaves ok false, and the seed first offered is used instead.
  const uint64_t first = seed->text().toULongLong(&ok);
  const QVariant kind = source->currentData();
  makeVariations(count->value(),
                 kind.isValid() ? std::optional<SoundKind>(static_cast<SoundKind>(kind.toInt()))
                                : std::nullopt,
                 ok ? first : fresh, exportThem->isChecked());
}

}  // namespace quenor::ui
