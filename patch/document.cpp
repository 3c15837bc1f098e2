#include "patch/document.h"

#include <filesystem>
#include <system_error>

#include "patch/preset_file.h"

namespace quenor {

namespace {

bool isRegularFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

Document::Document(Synth& synth) : synth_(synth) { resetHistory(); }

Synth::LoadResult Document::load(const std::string& path) {
  Synth::LoadResult result = synth_.loadPresetReporting(path);
  adoptFile(result.loaded() ? result.path : std::string());
  return result;
}

Synth::SaveResult Document::save(const std::string& path) {
  const Synth::SaveResult result = synth_.savePresetReporting(path);
  adoptFile(result == Synth::SaveResult::Saved ? patch().presetPath : std::string());
  // A save is no step of its own: the next step starts from the file it named, and the values
  // now are the file's.
  fileAtStep_ = file();
  if (result == Synth::SaveResult::Saved && patch().unsavedChanges == 0) history_.markClean();
  return result;
}

void Document::adoptFile(const std::string& file) {
  if (file.empty()) return;
  named_ = true;
  // A file that is no regular file (a pipe) was read once; Save would not find it again.
  if (!isRegularFile(file)) return;
  known_ = file;
  if (fileAdopted) fileAdopted(file);
}

void Document::nameFile(const std::string& path) {
  patch().presetPath = path;
  named_ = false;
}

void Document::forgetFile() {
  patch().presetPath.clear();
  known_.clear();
  named_ = false;
}

bool Document::startUnnamed() {
  if (patch().presetPath.empty() && known_.empty() && !named_) return false;
  forgetPresetFile(patch());
  known_.clear();
  named_ = false;
  return true;
}

DocumentFile Document::file() const { return {synth_.patch.presetPath, known_, named_}; }

bool Document::savesWithoutAsking() const {
  const std::string& path = synth_.patch.presetPath;
  return !path.empty() && path == known_ && isRegularFile(path);
}

std::string Document::caption() const {
  return named_ ? presetCaption(synth_.patch.presetPath) : std::string();
}

void Document::setFile(const DocumentFile& file) {
  patch().presetPath = file.path;
  known_ = file.known;
  named_ = file.named;
}

void Document::resetHistory() {
  history_.clear();
  fileSteps_.clear();
  values_ = PatchValues::of(patch());
  fileAtStep_ = file();
}

bool Document::commit(const std::string& name) {
  const PatchValues after = PatchValues::of(patch());
  const bool changed = after != values_;
  const std::size_t done = history_.position();
  history_.record(name.empty() ? std::string("Change") : name, values_, after);
  fileSteps_.resize(history_.size());
  // A step that loaded a preset takes its file along: undone, Save writes the old file again.
  if (history_.position() > done && file() != fileAtStep_)
    fileSteps_.back() = FileStep{fileAtStep_, file()};
  fileAtStep_ = file();
  values_ = after;
  // A step that ends with nothing unsaved (a load) stands where the file's values are.
  if (patch().unsavedChanges == 0) history_.markClean();
  return changed;
}

bool Document::extendLast() {
  values_ = PatchValues::of(patch());
  return history_.extendLast(values_);
}

void Document::markRestored() {
  // The sound no longer matches the values; the file does again at its own step.
  patch().markChanged();
  if (history_.isClean()) patch().unsavedChanges = 0;
}

bool Document::undo() {
  const std::size_t index = history_.position() - 1;
  history_.undo().applyTo(patch());
  markRestored();
  values_ = PatchValues::of(patch());
  const bool fileChanged = index < fileSteps_.size() && fileSteps_[index];
  if (fileChanged) setFile(fileSteps_[index]->before);
  fileAtStep_ = file();
  return fileChanged;
}

bool Document::redo() {
  const std::size_t index = history_.position();
  history_.redo().applyTo(patch());
  markRestored();
  values_ = PatchValues::of(patch());
  const bool fileChanged = index < fileSteps_.size() && fileSteps_[index];
  if (fileChanged) setFile(fileSteps_[index]->after);
  fileAtStep_ = file();
  return fileChanged;
}

}  // namespace quenor
