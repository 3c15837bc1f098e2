// The session's sounds: every roll, Mutate, preset load and Make after a change adds the sound it
// made as an entry, newest first, so an earlier sound can be brought back, kept as a favourite
// and exported with the others. The list never holds the same sound twice in a row, keeps at most
// its cap (the oldest entries that are no favourites go first) and is kept between runs as one
// text file of preset texts (patch/preset_text.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenor {

// A sound's length in milliseconds, to the nearest (a half rounds up): what the window's facts
// line gives, and what an entry keeps. 0 for a rate of 0.
int soundLengthMs(uint32_t frames, uint32_t rate);
// The list's Length column for a length in milliseconds: seconds to the nearest hundredth (a
// half rounds up), "0.52 s".
std::string soundLengthText(int lengthMs);

struct SoundEntry {
  std::string name;  // shown, and the name of its exported file (no tab or line end)
  std::string
      kind;  // how it came: a kind's name ("coin"), "mutation", "variation", "preset", "edit"
  int lengthMs = 0;  // the finished sound's length (soundLengthMs)
  bool favourite = false;
  std::optional<uint64_t> seed;  // the roll's seed, for a roll
  std::string presetPath;        // where its sound files are looked for (the preset it came from)
  std::vector<uint8_t> preset;   // the preset file image (encodePreset): the whole sound

  bool operator==(const SoundEntry&) const = default;
};

// The cap of a fresh list, and the range a user may set.
constexpr std::size_t SOUND_LIST_CAP = 100;
constexpr std::size_t SOUND_LIST_MIN_CAP = 1;
constexpr std::size_t SOUND_LIST_MAX_CAP = 1000;
// The list's file in the settings folder.
constexpr const char* SOUND_LIST_FILE = "sounds.txt";

class SoundList {
 public:
  explicit SoundList(std::size_t cap = SOUND_LIST_CAP) { setCap(cap); }

  // Adds the entry as the newest (index 0); its name is made one the list has not (name,
  // "name 2", ...), tabs and line ends becoming blanks. False, and nothing added, when its
  // preset is the newest entry's: the same sound twice in a row. Beyond the cap the oldest entry
  // that is no favourite goes (the oldest when all older ones are favourites); the new one stays.
  bool add(SoundEntry entry);
  void remove(std::size_t index);
  // A blank name is refused (false); a name another entry has takes " 2" ....
  bool rename(std::size_t index, std::string_view name);
  void setFavourite(std::size_t index, bool on);
  // Clamped to SOUND_LIST_MIN_CAP ... SOUND_LIST_MAX_CAP; a smaller cap drops the oldest entries
  // that are no favourites, then the oldest.
  void setCap(std::size_t cap);
  std::size_t cap() const { return cap_; }

  const std::vector<SoundEntry>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  // The file's text: "quenor-sounds 1", "cap N", then a line per entry, newest first:
  // favourite (0/1), kind, length in ms, seed (or "-"), the preset's text, its preset path (or
  // "-") and the name, separated by tabs.
  std::string text() const;
  // The list a text holds; lines that are damaged are skipped, a text that is no list gives an
  // empty list with the default cap.
  static SoundList fromText(std::string_view text);

  // Reads and writes the list's file in folder (written beside and renamed over, so a failed
  // write leaves the old list). A missing or unreadable file is an empty list.
  static SoundList load(const std::string& folder);
  bool save(const std::string& folder, std::string& error) const;

 private:
  std::string unusedName(std::string_view name, std::size_t except) const;
  void trim(bool keepNewest);

  std::vector<SoundEntry> entries_;
  std::size_t cap_ = SOUND_LIST_CAP;
};

// The preset text in what a user pasted or dropped: the text itself, or a link's part after its
// "#" (a page's address with the sound in its fragment), blanks and line ends around it dropped.
std::string_view presetTextInPaste(std::string_view pasted);

// The file names of entries exported together, with the extension (".ogg"): each entry's name
// with the characters no file name should hold ("/", "\", ":", "*", "?", '"', "<", ">", "|" and
// control characters) as "_", a name used already taking " 2", " 3" ..., an empty one "sound".
std::vector<std::string> exportFileNames(const std::vector<const SoundEntry*>& entries,
                                         std::string_view extension);

}  // namespace quenor
