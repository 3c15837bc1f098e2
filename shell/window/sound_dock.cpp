/*
 * Shows the sound list as rows of a tree, with buttons and the number of sounds to keep below it.
 * showList rebuilds the rows in the order of the list's entries, so a row's number is its entry's
 * number, and the signals for one sound carry that number. The dock changes no entry itself:
 * clicks, keys and name edits go out as signals, and the result shows at the next showList. A drag
 * reads the list through the pointer showList handed to the tree, so the list has to outlive that
 * use and keep the order of the rows.
 */
#include "shell/window/sound_dock.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>
#include <optional>

#include "patch/preset_text.h"
#include "patch/sound_list.h"

namespace quenor::ui {

namespace {

// "0.52 s"
QString lengthText(int ms) { return QString::fromStdString(soundLengthText(ms)); }

const QString STAR = QString::fromUtf8("\u2605");     // a favourite
const QString NO_STAR = QString::fromUtf8("\u2606");  // not one
const QString PLAY = QString::fromUtf8("\u25B6");

}  // namespace

SoundTree::SoundTree(QWidget* parent) : QTreeWidget(parent) {
  setObjectName(QStringLiteral("soundTree"));
  setAccessibleName(QStringLiteral("Sounds"));
  setAccessibleDescription(
      QStringLiteral("Return brings a sound back, Space plays it, F2 renames, Delete removes, "
                     "Ctrl+D marks a favourite"));
  setColumnCount(5);
  setHeaderLabels(
      {STAR, QStringLiteral("Name"), QStringLiteral("Kind"), QStringLiteral("Length"), PLAY});
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Only the name is edited, by F2 or Rename (SoundDock opens its editor).
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  // Without this the play column, being the last, would take the spare width that is meant for the
  // name.
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(NAME_COLUMN, QHeaderView::Stretch);
  for (int c : {STAR_COLUMN, KIND_COLUMN, LENGTH_COLUMN, PLAY_COLUMN})
    header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
}

QStringList SoundTree::mimeTypes() const {
  return {QStringLiteral("text/uri-list"), QStringLiteral("text/plain")};
}

// A drag carries a sound twice: as a file, for programs that take files, and as text, for those
// that take text. The file has to exist before its URL is handed over, so it is written here, when
// the drag starts. A null result means that no drag begins; that is the outcome without a list, a
// valid folder or a matching entry, and when writing fails.
QMimeData* SoundTree::mimeData(const QList<QTreeWidgetItem*>& items) const {
  if (!list_ || items.isEmpty() || !dragged_.isValid()) return nullptr;
  const int index = indexOfTopLevelItem(items.front());
  if (index < 0 || index >= static_cast<int>(list_->size())) return nullptr;
  const SoundEntry& e = list_->entries()[static_cast<std::size_t>(index)];
  // A file of the run's own folder, named as the entry (as an export would name it).
  const QString name = QString::fromStdString(exportFileNames({&e}, ".syn").front());
  // Opening with WriteOnly empties an existing file, so dragging a sound of the same name again
  // replaces the earlier copy.
  const QString path = dragged_.filePath(name);
  QFile file(path);
  // A short write counts as a failure too: 90 bytes written of 100 gives no drag rather than a
  // cut-off file.
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(reinterpret_cast<const char*>(e.preset.data()),
                 static_cast<qint64>(e.preset.size())) != static_cast<qint64>(e.preset.size()))
    return nullptr;
  // Closing passes the buffered bytes on before another program can open the path.
  file.close();
  // The caller takes ownership of this object, so it has no parent.
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(path)});
  data->setText(QString::fromStdString(presetText(e.preset)));
  return data;
}

SoundDock::SoundDock(QWidget* parent) : QDockWidget(QStringLiteral("Sounds"), parent) {
  setObjectName(QStringLiteral("soundDock"));
  setFeatures(QDockWidget::DockWidgetMovable);  // View > Sounds shows and hides it
  setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
  auto* body = new QWidget(this);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(4, 4, 4, 4);
  tree_ = new SoundTree(body);
  // The filter sees the tree's keys before the tree does, which lets eventFilter take Space and
  // Return from its usual handling.
  tree_->installEventFilter(this);
  column->addWidget(tree_);

  // The object name gets the prefix "sounds.", which button() puts in front again when it looks a
  // button up.
  const auto addButton = [this, body](QBoxLayout* row, const QString& name, const QString& text,
                                      const QString& spoken) {
    auto* b = new QPushButton(text, body);
    b->setObjectName(QStringLiteral("sounds.") + name);
    b->setAccessibleName(spoken);
    b->setToolTip(spoken);
    row->addWidget(b);
    return b;
  };
  auto* rowOne = new QHBoxLayout;
  auto* rowTwo = new QHBoxLayout;
  auto* rowThree = new QHBoxLayout;
  column->addLayout(rowOne);
  column->addLayout(rowTwo);
  column->addLayout(rowThree);
  // Asked at each click, not once here, since the current row changes; -1 means there is none, and
  // the buttons then do nothing.
  const auto current = [this]() { return currentIndex(); };
  connect(addButton(rowOne, QStringLiteral("play"), PLAY + QStringLiteral(" Play"),
                    QStringLiteral("Play the chosen sound")),
          &QPushButton::clicked, this, [this, current]() {
            if (current() >= 0) emit playRequested(current());
          });
  connect(addButton(rowOne, QStringLiteral("star"), STAR + QStringLiteral(" Star"),
                    QStringLiteral("Mark or unmark the chosen sound as a favourite")),
          &QPushButton::clicked, this, [this, current]() {
            if (current() >= 0) emit favouriteToggled(current());
          });
  connect(addButton(rowOne, QStringLiteral("rename"), QStringLiteral("Rename"),
                    QStringLiteral("Rename the chosen sound")),
          &QPushButton::clicked, this, [this]() {
            if (QTreeWidgetItem* item = tree_->currentItem()) {
              // The click can leave the keyboard on the button, so the tree takes it before the
              // editor opens in its row.
              tree_->setFocus();
              tree_->editItem(item, NAME_COLUMN);
            }
          });
  connect(addButton(rowOne, QStringLiteral("delete"), QStringLiteral("Delete"),
                    QStringLiteral("Delete the chosen sound from the list")),
          &QPushButton::clicked, this, [this, current]() {
            if (current() >= 0) emit removeRequested(current());
          });
  // The flag of exportRequested says whether only favourites are wanted: false here, true for the
  // next button.
  connect(addButton(rowTwo, QStringLiteral("exportAll"), QStringLiteral("Export All..."),
                    QStringLiteral("Export every sound of the list")),
          &QPushButton::clicked, this, [this]() { emit exportRequested(false); });
  connect(
      addButton(rowTwo, QStringLiteral("exportFavourites"), QStringLiteral("Export Favourites..."),
                QStringLiteral("Export the favourite sounds")),
      &QPushButton::clicked, this, [this]() { emit exportRequested(true); });
  auto* keep = new QLabel(QStringLiteral("&Keep:"), body);
  cap_ = new QSpinBox(body);
  cap_->setObjectName(QStringLiteral("sounds.cap"));
  cap_->setRange(static_cast<int>(SOUND_LIST_MIN_CAP), static_cast<int>(SOUND_LIST_MAX_CAP));
  cap_->setAccessibleName(QStringLiteral("Sounds to keep"));
  keep->setBuddy(cap_);
  rowThree->addWidget(keep);
  rowThree->addWidget(cap_);
  rowThree->addWidget(new QLabel(QStringLiteral("sounds, favourites first"), body));
  rowThree->addStretch();
  // editingFinished comes on Return or when the box loses the keyboard, so the values passed while
  // typing a number are not sent. It comes for an unchanged value too, so a receiver must accept
  // the same number again.
  connect(cap_, &QSpinBox::editingFinished, this, [this]() { emit capChanged(cap_->value()); });
  setWidget(body);

  connect(tree_, &QTreeWidget::itemClicked, this, &SoundDock::clicked);
  // itemChanged also reports the texts showList sets; showing_ holds those back, and the column
  // test leaves only changes of the name to go out as renames.
  connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    if (showing_ || column != NAME_COLUMN) return;
    emit renamed(tree_->indexOfTopLevelItem(item), item->text(NAME_COLUMN));
  });
}

// Replaces the rows with the list's entries and makes row `current` the current one; a number that
// matches no row, such as -1, chooses none. Items from before the call are deleted by clear(), so
// pointers to them must not be kept.
void SoundDock::showList(const SoundList& list, int current) {
  // Stays set until the last line, so a return added in between would silence renames from then
  // on.
  showing_ = true;
  // While the keyboard is elsewhere (on the panel, after a Make) the rows are rebuilt and the
  // current one chosen without the list telling a screen reader that its selection moved,
  // which is read out as if the focus had come here.
  std::optional<QSignalBlocker> hushed;
  // The blocker lasts until the function returns. When the tree has the keyboard none is made, and
  // the new selection is announced as usual.
  if (!tree_->hasFocus()) hushed.emplace(tree_->selectionModel());
  tree_->setList(&list);
  tree_->clear();
  QTreeWidgetItem* chosen = nullptr;
  int index = 0;
  for (const SoundEntry& e : list.entries()) {
    auto* item = new QTreeWidgetItem(tree_);
    // The tree has no edit triggers, but editItem still needs an editable item, so the flag is
    // what lets F2 and Rename work.
    item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
    item->setText(STAR_COLUMN, e.favourite ? STAR : NO_STAR);
    // A screen reader gets words here in place of the star character.
    item->setData(STAR_COLUMN, Qt::AccessibleTextRole,
                  e.favourite ? QStringLiteral("favourite") : QStringLiteral("not a favourite"));
    item->setText(NAME_COLUMN, QString::fromStdString(e.name));
    // A seed short enough to note (Variations draws them so) stands beside the kind; every
    // seed is in the tooltip.
    QString kind = QString::fromStdString(e.kind);
    if (e.seed && *e.seed <= SHOWN_SEED_MAX) kind += QStringLiteral(" #%1").arg(*e.seed);
    item->setText(KIND_COLUMN, kind);
    item->setToolTip(KIND_COLUMN, e.seed ? QStringLiteral("Rolled with seed %1").arg(*e.seed)
                                         : QString::fromStdString(e.kind));
    item->setText(LENGTH_COLUMN, lengthText(e.lengthMs));
    item->setText(PLAY_COLUMN, PLAY);
    item->setData(PLAY_COLUMN, Qt::AccessibleTextRole, QStringLiteral("Play"));
    item->setToolTip(PLAY_COLUMN, QStringLiteral("Play"));
    // Compared before it is raised, so rows count from 0: with `current` 2 the third row is
    // chosen.
    if (index++ == current) chosen = item;
  }
  if (chosen) tree_->setCurrentItem(chosen);
  if (hushed) tree_->viewport()->update();  // the selection the blocked signals would have drawn
  {
    const QSignalBlocker quiet(cap_);
    cap_->setValue(static_cast<int>(list.cap()));
  }
  showing_ = false;
}

// The number holds only until the rows are next rebuilt.
int SoundDock::currentIndex() const {
  QTreeWidgetItem* item = tree_->currentItem();
  return item ? tree_->indexOfTopLevelItem(item) : -1;
}

QPushButton* SoundDock::button(const QString& name) const {
  return findChild<QPushButton*>(QStringLiteral("sounds.") + name);
}

// The star and play columns act as buttons; a click on the name, kind or length brings the sound
// back.
void SoundDock::clicked(QTreeWidgetItem* item, int column) {
  const int index = tree_->indexOfTopLevelItem(item);
  if (index < 0) return;
  if (column == STAR_COLUMN)
    emit favouriteToggled(index);
  else if (column == PLAY_COLUMN)
    emit playRequested(index);
  else
    emit broughtBack(index);
}

// Returning true keeps a key from the tree, returning false lets the tree handle it, as with the
// arrow keys. Without a current row the keys below all pass through, so the signals never carry
// -1.
bool SoundDock::eventFilter(QObject* watched, QEvent* event) {
  if (watched != tree_ || event->type() != QEvent::KeyPress) return false;
  // Keys the name's editor passes on (its Return) reach the tree too: they are the editor's.
  if (QApplication::focusWidget() != tree_) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const int index = currentIndex();
  if (index < 0) return false;
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      emit broughtBack(index);
      return true;
    case Qt::Key_Space:
      emit playRequested(index);
      return true;
    case Qt::Key_Delete:
      emit removeRequested(index);
      return true;
    case Qt::Key_F2:
      tree_->editItem(tree_->currentItem(), NAME_COLUMN);
      return true;
    case Qt::Key_D:
      // A plain D goes on to the tree, whose search by typed letters needs it. Only the Ctrl bit
      // is tested, so Ctrl+Shift+D marks a favourite as well.
      if (!(key->modifiers() & Qt::ControlModifier)) return false;
      emit favouriteToggled(index);
      return true;
    default:
      return false;
  }
}

}  // namespace quenor::ui
