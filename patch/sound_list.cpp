/*
 * Keeps a capped history of sounds, newest first, each with its preset bytes, a name unique in the
 * list and a favourite mark, and turns it into tab-separated text and back. New, renamed and
 * loaded entries get their names through unusedName, and whatever can push the list over its cap
 * ends in trim, which gives up favourites last. load and save wrap fromText and text around one
 * file in a folder. The free functions at the end prepare pasted preset text and file names for an
 * export.
 */
#include "patch/sound_list.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

#include "patch/preset_file.h"
#include "patch/preset_text.h"
#include "soundfiles/file_io.h"

namespace quenor {

namespace {

constexpr std::string_view HEADER = "quenor-sounds 1";

// Tabs and line ends separate the file's fields and lines: in a name they become blanks.
std::string oneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return line;
}

bool blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// Empty parts are kept, so "a", two tabs and "b" give three parts; fromText relies on this when it
// counts fields. The last part runs to the end of the text, because substr cuts the huge count
// that npos gives down to what is left.
std::vector<std::string_view> split(std::string_view text, char at) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(at, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

template <typename T>
std::optional<T> number(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "12x", an empty field and a value too large for T all give
  // none.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

int soundLengthMs(uint32_t frames, uint32_t rate) {
  if (rate == 0) return 0;
  // Rounded to the nearest millisecond by adding half the rate. The product needs 64 bits: above
  // 4,294,967 frames, frames * 1000 no longer fits in 32.
  const uint64_t ms = (uint64_t{frames} * 1000 + rate / 2) / rate;
  return static_cast<int>(std::min<uint64_t>(ms, std::numeric_limits<int>::max()));
}

std::string soundLengthText(int lengthMs) {
  // In whole hundredths, so that every half rounds up: 1005 ms is "1.01 s" (the double 1.005
  // lies a little below its half, and would print as "1.00").
  const long long hundredths = (std::max(lengthMs, 0) + 5LL) / 10;
  char text[32];
  // The two-digit padding matters: 1005 ms is 101 hundredths, which without it would read "1.1 s".
  std::snprintf(text, sizeof text, "%lld.%02lld s", hundredths / 100, hundredths % 100);
  return text;
}

// Tries the name itself, then "coin 2", "coin 3" and so on. `except` is the index of an entry
// being renamed, so that its own present name does not count as taken; the largest size_t matches
// no entry.
std::string SoundList::unusedName(std::string_view name, std::size_t except) const {
  const auto taken = [this, except](const std::string& candidate) {
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (i != except && entries_[i].name == candidate) return true;
    return false;
  };
  const std::string base = oneLine(name);
  std::string candidate = base;
  for (int n = 2; taken(candidate); ++n) candidate = base + " " + std::to_string(n);
  return candidate;
}

bool SoundList::add(SoundEntry entry) {
  // Only the newest entry is compared, so making the same sound twice in a row adds nothing, while
  // a preset further down may come in again.
  if (!entries_.empty() && entries_.front().preset == entry.preset) return false;
  entry.name = unusedName(blank(entry.name) ? std::string_view("sound") : entry.name,
                          static_cast<std::size_t>(-1));
  entry.kind = oneLine(entry.kind);
  entries_.insert(entries_.begin(), std::move(entry));
  trim(true);
  return true;
}

void SoundList::trim(bool keepNewest) {
  while (entries_.size() > cap_) {
    // The oldest entry that is no favourite, else the oldest; after an add, never the new one.
    const auto older = keepNewest ? std::prev(entries_.rend()) : entries_.rend();
    auto last =
        std::find_if(entries_.rbegin(), older, [](const SoundEntry& e) { return !e.favourite; });
    if (last == older) last = entries_.rbegin();
    // A reverse iterator's base() lies one element past the one it names, so stepping on first
    // makes base() point at the very entry to erase.
    entries_.erase(std::next(last).base());
  }
}

void SoundList::remove(std::size_t index) {
  if (index < entries_.size())
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

bool SoundList::rename(std::size_t index, std::string_view name) {
  // Tabs and line ends become blanks before the test, so a name made only of them is refused too.
  if (index >= entries_.size() || blank(oneLine(name))) return false;
  entries_[index].name = unusedName(name, index);
  return true;
}

void SoundList::setFavourite(std::size_t index, bool on) {
  if (index < entries_.size()) entries_[index].favourite = on;
}

void SoundList::setCap(std::size_t cap) {
  cap_ = std::clamp(cap, SOUND_LIST_MIN_CAP, SOUND_LIST_MAX_CAP);
  // No entry is shielded here: when all the others are favourites, even the newest can go.
  trim(false);
}

std::string SoundList::text() const {
  std::string out = std::string(HEADER) + "\ncap " + std::to_string(cap_) + "\n";
  for (const SoundEntry& e : entries_) {
    // A path holding a separator would break the line into wrong fields, so it is written as "-",
    // which reads back as no path.
    const bool plainPath =
        !e.presetPath.empty() && e.presetPath.find_first_of("\t\n\r") == std::string::npos;
    out += (e.favourite ? "1\t" : "0\t") + e.kind + "\t" + std::to_string(e.lengthMs) + "\t" +
           (e.seed ? std::to_string(*e.seed) : std::string("-")) + "\t" + presetText(e.preset) +
           "\t" + (plainPath ? e.presetPath : std::string("-")) + "\t" + e.name + "\n";
  }
  return out;
}

SoundList SoundList::fromText(std::string_view text) {
  SoundList list;
  std::vector<std::string_view> lines = split(text, '\n');
  for (std::string_view& line : lines)
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // Text under any other first line gives an empty list with the default cap.
  if (lines.empty() || lines[0] != HEADER) return list;
  std::size_t cap = SOUND_LIST_CAP;
  std::vector<SoundEntry> read;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.substr(0, 4) == "cap ") {
      cap = number<std::size_t>(line.substr(4)).value_or(cap);
      continue;
    }
    const std::vector<std::string_view> f = split(line, '\t');
    // A damaged line is skipped by itself and the rest still load; the empty piece after the final
    // line end drops out here too.
    if (f.size() != 7 || (f[0] != "0" && f[0] != "1")) continue;
    const auto length = number<int>(f[2]);
    const auto seed = number<uint64_t>(f[3]);
    PresetTextReading preset = readPresetText(f[4]);
    // A seed of "-" means the entry has none; anything else that is not a number rejects the line.
    if (!length || (!seed && f[3] != "-") || preset.problem != PresetTextProblem::None) continue;
    // A text whose bytes are no whole preset is no sound of the list.
    Patch check;
    if (readPreset(preset.bytes, check).result != PresetRead::Complete) continue;
    SoundEntry e;
    e.favourite = f[0] == "1";
    e.kind = std::string(f[1]);
    e.lengthMs = *length;
    e.seed = seed;
    e.preset = std::move(preset.bytes);
    e.presetPath = f[5] == "-" ? std::string() : std::string(f[5]);
    e.name = blank(f[6]) ? std::string("sound") : std::string(f[6]);
    read.push_back(std::move(e));
  }
  // Oldest first, as they were added; each name as the list keeps names, one of its own.
  list.cap_ = std::clamp(cap, SOUND_LIST_MIN_CAP, SOUND_LIST_MAX_CAP);
  // Inserting each at the front restores the file's order. Of two lines named "coin" the lower,
  // older one keeps the name and the upper becomes "coin 2"; of neighbours with equal presets the
  // older stays.
  for (auto e = read.rbegin(); e != read.rend(); ++e) {
    if (!list.entries_.empty() && list.entries_.front().preset == e->preset) continue;
    e->name = list.unusedName(e->name, static_cast<std::size_t>(-1));
    list.entries_.insert(list.entries_.begin(), std::move(*e));
  }
  list.trim(false);
  return list;
}

SoundList SoundList::load(const std::string& folder) {
  int error = 0;
  // Some 400 bytes a line: the largest cap's list with room to spare.
  const auto bytes = readFileBytes(folder + "/" + SOUND_LIST_FILE, 1u << 22, error);
  // A file that cannot be read gives an empty list, and the reason is not passed on.
  if (!bytes) return SoundList();
  return fromText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

// `error` is set only when the result is false.
bool SoundList::save(const std::string& folder, std::string& error) const {
  const std::string content = text();
  int number = 0;
  if (replaceFile(folder + "/" + SOUND_LIST_FILE,
                  {reinterpret_cast<const uint8_t*>(content.data()), content.size()}, number))
    return true;
  error = systemErrorText(number);
  return false;
}

std::string_view presetTextInPaste(std::string_view pasted) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!pasted.empty() && space(pasted.front())) pasted.remove_prefix(1);
  while (!pasted.empty() && space(pasted.back())) pasted.remove_suffix(1);
  const std::size_t hash = pasted.find('#');
  // Text that is not a preset as it stands loses everything up to its first '#', so "page#abc"
  // gives "abc". The result is a view into the caller's text and must not outlive it.
  if (hash != std::string_view::npos && !isPresetText(pasted)) pasted.remove_prefix(hash + 1);
  return pasted;
}

// Gives one name per entry in the same order, as exportSoundList pairs them by index.
std::vector<std::string> exportFileNames(const std::vector<const SoundEntry*>& entries,
                                         std::string_view extension) {
  std::vector<std::string> names;
  for (const SoundEntry* e : entries) {
    std::string base = e->name;
    for (char& c : base) {
      // Where char is signed, the bytes of non-ASCII letters are negative and would pass for
      // control characters without this cast.
      const auto u = static_cast<unsigned char>(c);
      if (u < 32 || u == 127 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos)
        c = '_';
    }
    if (blank(base)) base = "sound";
    std::string candidate = base;
    const auto taken = [&names, extension](const std::string& name) {
      return std::find(names.begin(), names.end(), name + std::string(extension)) != names.end();
    };
    // Uniqueness is checked after the replacement, since different names can meet there: "a/b" and
    // "a:b" become "a_b" and "a_b 2".
    for (int n = 2; taken(candidate); ++n) candidate = base + " " + std::to_string(n);
    names.push_back(candidate + std::string(extension));
  }
  return names;
}

}  // namespace quenor
