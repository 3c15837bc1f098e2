// The sound list beside the panel (View ▸ Sounds): a row per entry of the core's SoundList
// (patch/sound_list.h), newest first, with its favourite star, name, kind, length and a play
// button, and the buttons under it. The dock only shows the list and says what the user asked
// for; the window's commands change the list and the Patch.
#pragma once

#include <QDockWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "patch/sound_list.h"

class QPushButton;
class QSpinBox;

namespace quenor::ui {

// The largest seed the Kind column shows (six digits); larger ones are in its tooltip.
constexpr uint64_t SHOWN_SEED_MAX = 999999;

// The columns of the list.
enum SoundColumn { STAR_COLUMN, NAME_COLUMN, KIND_COLUMN, LENGTH_COLUMN, PLAY_COLUMN };

// The list's rows; dragged out, a row is its preset file (written into a folder of the run) and
// its preset text.
class SoundTree : public QTreeWidget {
  Q_OBJECT
 public:
  explicit SoundTree(QWidget* parent);
  void setList(const SoundList* list) { list_ = list; }

 protected:
  QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
  QStringList mimeTypes() const override;

 private:
  const SoundList* list_ = nullptr;
  mutable QTemporaryDir dragged_;
};

class SoundDock : public QDockWidget {
  Q_OBJECT
 public:
  explicit SoundDock(QWidget* parent);

  // Shows the list's entries; the row of `current` (an index of the list, -1 for none) becomes
  // the current one.
  void showList(const SoundList& list, int current = -1);
  SoundTree* tree() const { return tree_; }
  // The entry of the current row; -1 without one.
  int currentIndex() const;
  QPushButton* button(const QString& name) const;  // "play", "star", "rename", "delete",
                                                   // "exportAll", "exportFavourites"
  QSpinBox* capBox() const { return cap_; }

  // The width the dock asks of the window at 100 %.
  static constexpr int WIDTH = 320;

 signals:
  // A click on an entry (not on its star or play button), or Return on it.
  void broughtBack(int index);
  void playRequested(int index);
  void favouriteToggled(int index);
  void renamed(int index, const QString& name);
  void removeRequested(int index);
  void exportRequested(bool favouritesOnly);
  void capChanged(int cap);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void clicked(QTreeWidgetItem* item, int column);

  SoundTree* tree_;
  QSpinBox* cap_;
  bool showing_ = false;  // rows being filled: their changes are no renames
};

}  // namespace quenor::ui
