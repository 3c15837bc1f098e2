// The document a window edits: the Patch's values with the undo steps of the user's changes,
// the preset file they belong to (the one Save writes again without asking), what the caption
// says of it, and whether the values are saved. A step that loads a preset takes the file
// along: undone, the file before it is the document's again. The window shows all of this and
// decides none of it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "patch/patch_history.h"
#include "patch/synth.h"

namespace quenor {

// What a step takes along of the document's file.
struct DocumentFile {
  std::string path;    // the Patch's presetPath (the dialogs' first name, where sounds are found)
  std::string known;   // the regular file last loaded or saved here: Save writes it; empty: asks
  bool named = false;  // the caption names path ("Quenor - [path]"); else the program's own
  bool operator==(const DocumentFile&) const = default;
};

class Document {
 public:
  // The document of synth's Patch: no file, no steps, the Patch's values as they are the start.
  explicit Document(Synth& synth);

  Synth& synth() { return synth_; }
  Patch& patch() { return synth_.patch; }

  // ---- The file.
  // A load with the core's questions and boxes (an empty path asks for one); one that went
  // through makes its file the document's.
  Synth::LoadResult load(const std::string& path);
  // A save to path (empty: asks, as Save As); one that went through makes its file the
  // document's, without a step: the next step starts from it.
  Synth::SaveResult save(const std::string& path = {});
  // A load or save went through with file: the caption names it, and a regular file is the one
  // Save writes and the one fileAdopted hears of. An empty file (nothing went through): nothing.
  void adoptFile(const std::string& file);
  // The Patch names a file it was not loaded from (a start-up preset that was not loaded): the
  // dialogs start there, the caption stays the program's and Save asks.
  void nameFile(const std::string& path);
  // No file at all (the values of a template): the caption is the program's and Save asks.
  void forgetFile();
  // The values are a new sound (a roll, a Mutate), no longer the file's: Save asks for a name and
  // Export offers none; a sound file found only beside the old preset keeps being found
  // (forgetPresetFile). True when there was a file to let go (the caption changes).
  bool startUnnamed();

  DocumentFile file() const;
  // Whether Save writes the document's file again without asking: the file it holds is the one
  // it last loaded or saved, and still a regular file.
  bool savesWithoutAsking() const;
  // The caption that names the file ("Quenor - [path]"); empty for the program's own.
  std::string caption() const;
  // The values have changes no preset file holds (the caption's mark). An undo or redo back to
  // the step a load or save stood at clears it again.
  bool modified() const { return synth_.patch.unsavedChanges != 0; }
  // Told each regular file a load or save went through with (the window's recent presets).
  std::function<void(const std::string& file)> fileAdopted;

  // ---- The undo steps.
  const PatchHistory& history() const { return history_; }
  // Forgets every step; the values and the file as they are now are the start.
  void resetHistory();
  // The end of a user step: from the values and file at the end of the last step to those now.
  // A step that changes no value is not kept. False when no value changed.
  bool commit(const std::string& name);
  // The last step ends at the values now instead (a burst of wheel ticks on one slider); false
  // when it went, as it no longer changes anything. Call only when history().canUndo().
  bool extendLast();
  // Puts the values (and the file, for a step that changed it) before the last done step back,
  // or those after the next undone step; the Patch is marked changed, as the sound and the file
  // no longer match. True when the file changed (the caption with it). Call only when
  // history().canUndo() / canRedo().
  bool undo();
  bool redo();

 private:
  void setFile(const DocumentFile& file);
  void markRestored();

  struct FileStep {
    DocumentFile before, after;
  };

  Synth& synth_;
  std::string known_;
  bool named_ = false;
  PatchHistory history_;
  std::vector<std::optional<FileStep>> fileSteps_;  // one for each step of history_
  PatchValues values_;                              // at the end of the last step
  DocumentFile fileAtStep_;                         // at the end of the last step
};

}  // namespace quenor
