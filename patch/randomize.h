// Random patches of a kind of sound (coin, laser, explosion ...), small nudges of the current
// patch, and the locks that keep chosen values out of both. A roll makes its sound and draws
// again while the result is a dud: near-silent, or audible for less than 30 ms.
//
// Every draw comes from Dice, a generator of our own with integer arithmetic only, so a seed
// gives the same patch, and through the deterministic Make the same sound, on every machine.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "patch/parameters.h"
#include "patch/patch.h"

namespace quenor {

class Renderer;
class Synth;

// SplitMix64: a 64-bit counter passed through a strong mixing function. Roll k of a run seeded
// N is drawn with Dice(N + k), so a run can be split and resumed with the seeds it would use.
class Dice {
 public:
  explicit Dice(uint64_t seed) : state_(seed) {}
  uint64_t next();
  // A whole number in low ... high (both included, low <= high), every value equally likely.
  int32_t between(int32_t low, int32_t high);
  // True in `percent` of 100 draws (0 ... 100).
  bool chance(int percent) { return between(0, 99) < percent; }

 private:
  uint64_t state_;
};

// The kinds of sound a roll draws. Each has one row in the table of kinds (randomize.cpp, with
// its recipe), in this order: the order of the Randomize menu, the toolbar and --help.
enum class SoundKind : uint8_t { Coin, Laser, Explosion, Jump, PowerUp, Hit, Blip, Any };
constexpr int SOUND_KIND_COUNT = static_cast<int>(SoundKind::Any) + 1;
inline constexpr auto SOUND_KINDS = [] {
  std::array<SoundKind, SOUND_KIND_COUNT> kinds{};
  for (int i = 0; i < SOUND_KIND_COUNT; ++i) kinds[static_cast<std::size_t>(i)] = SoundKind(i);
  return kinds;
}();
// "coin", "laser", "explosion", "jump", "powerup", "hit", "blip", "any": the value of
// quenor-render --random, the start of its files' names and of the window's command names.
std::string_view soundKindName(SoundKind kind);
// "Coin", "Power-up", "Anything": the toolbar's text and the undo step ("Randomize Coin").
std::string_view soundKindTitle(SoundKind kind);
// The Randomize menu's entry, with '&' before its mnemonic letter: "&Coin".
std::string_view soundKindMenuTitle(SoundKind kind);
// The digit of the kind's window key (Ctrl+1 ... Ctrl+9); 0: the kind has none.
int soundKindKey(SoundKind kind);
// The kind of a name as soundKindName gives it, in any case and with any hyphens ("Power-Up").
std::optional<SoundKind> soundKindNamed(std::string_view name);
// The names joined for a message: "coin, laser, ..., blip or any".
std::string soundKindNames();

// ---- Locks ----
// The lockable values are the sound's parameters: the rows of PARAMETERS that hold a lock
// (`lockable`), in each of their records: every field of the four oscillator records, the three
// envelope records and the filter, and six patch-level words. The output format (rate, stereo,
// 16 bit) is no sound parameter: rolls never change it, so it needs no lock. The file path is
// locked with its waveform.

// How many locks a record of the group holds: its group's lockable rows, the path aside.
constexpr int lockSlotsOf(ParamGroup group) {
  int n = 0;
  for (const Parameter& p : PARAMETERS)
    n += p.group == group && p.lockable && p.kind != ParamKind::Path ? 1 : 0;
  return n;
}
// A parameter's place among the locks of its record (its place among the group's lockable
// rows; the path's is its waveform's), -1 when no lock holds it.
constexpr int lockSlotOf(Param key) {
  const Parameter& p = parameter(key);
  if (!p.lockable) return -1;
  if (p.kind == ParamKind::Path) return lockSlotOf(Param::OscWaveform);
  int slot = 0;
  for (const Parameter& q : PARAMETERS) {
    if (q.key == key) break;
    slot += q.group == p.group && q.lockable && q.kind != ParamKind::Path ? 1 : 0;
  }
  return slot;
}
// The first lock of the group: the oscillator records' locks first, then the envelope records',
// the filter's and the words'.
constexpr int lockableBase(ParamGroup group) {
  int base = 0;
  for (ParamGroup g : {ParamGroup::Oscillator, ParamGroup::Envelope, ParamGroup::Filter}) {
    if (g == group) break;
    base += recordsOf(g) * lockSlotsOf(g);
  }
  return base;
}
constexpr int LOCKABLE_COUNT = lockableBase(ParamGroup::Word) + lockSlotsOf(ParamGroup::Word);

// One lockable value of the Patch, numbered 0 ... LOCKABLE_COUNT - 1 in the order above.
struct Lockable {
  int index = 0;
  friend bool operator==(Lockable, Lockable) = default;
};
// The lock of a parameter that holds one, in record 0 ... recordsOf(its group) - 1.
constexpr Lockable lockable(Param key, int record) {
  const ParamGroup group = parameter(key).group;
  return {lockableBase(group) + record * lockSlotsOf(group) + lockSlotOf(key)};
}

class PatchLocks {
 public:
  bool locked(Lockable v) const { return bits_.test(static_cast<std::size_t>(v.index)); }
  void setLocked(Lockable v, bool on) { bits_.set(static_cast<std::size_t>(v.index), on); }
  void toggle(Lockable v) { bits_.flip(static_cast<std::size_t>(v.index)); }
  void clear() { bits_.reset(); }
  bool any() const { return bits_.any(); }

 private:
  std::bitset<LOCKABLE_COUNT> bits_;
};

// The lockable value of a parameter in a record (0 ... 3 oscillators, 0 ... 2 envelopes, 0 for
// the filter and the words); none for the output format, the reserved word and a record out of
// range. The file path's lock is its waveform's.
std::optional<Lockable> lockableOf(Param key, int record);

// The parameter a lockable value is (the waveform for the file path's lock).
const Parameter& lockableParameter(Lockable v);

// The value of a lockable in a Patch, and setting it (the file path goes with the waveform).
int32_t lockableValue(const Patch& patch, Lockable v);
void copyLockable(Patch& to, const Patch& from, Lockable v);

// ---- Draws ----

// A new sound of the kind: every unlocked sound parameter is drawn afresh from the kind's
// ranges; locked values, file paths, the output format and the document state stay.
void randomizePatch(Patch& patch, SoundKind kind, Dice& dice, const PatchLocks& locks);
// A nudge: some unlocked numbers move by a few percent of their range (envelope times by up to
// 15 % of themselves); switches, waveforms and radio choices stay.
void mutatePatch(Patch& patch, Dice& dice, const PatchLocks& locks);

// ---- Duds ----

// What a finished sound (the Renderer's WaveImage, after Make) amounts to. Levels are on the
// 16-bit scale whatever the output width, after a 100 Hz high-pass of the second order, so a
// constant offset and the slow swing of an envelope on it count as silence. Audible: how long
// the sound is at least AUDIBLE_LEVEL loud on either channel, frames counted wherever they lie,
// so a click and its echoes stay short. A sound made from Make's silent placeholder source alone
// (every oscillator muted or at amplitude 0), or with no source at all, is never audible.
struct SoundMeasure {
  uint32_t frames = 0;
  uint32_t rate = 0;
  uint32_t lengthMs = 0;
  uint32_t audibleMs = 0;
  int32_t peak = 0;  // 0 ... 32768
};
constexpr int32_t AUDIBLE_LEVEL = 512;  // -36 dB below full scale
constexpr uint32_t MIN_AUDIBLE_MS = 30;
SoundMeasure measureSound(const Renderer& renderer);
inline bool isDud(const SoundMeasure& m) { return m.audibleMs < MIN_AUDIBLE_MS; }

// Draws per roll before a roll gives up and keeps its last (dud) draw.
constexpr int MAX_DRAWS = 12;

struct RollResult {
  int draws = 0;     // 1 ... MAX_DRAWS
  bool dud = false;  // true only when every draw was a dud (locks can force that)
  SoundMeasure sound;
};

// Randomize or Mutate as the user asks for it: the patch is drawn and made until its sound is
// no dud; at the end the Patch is marked changed and its observer is told that it was replaced
// (whole), so it shows the drawn values. The Synth holds the made sound. A mutation is drawn
// from the patch as it was before the roll on every draw.
RollResult rollRandom(Synth& synth, SoundKind kind, Dice& dice, const PatchLocks& locks);
RollResult rollMutation(Synth& synth, Dice& dice, const PatchLocks& locks);

}  // namespace quenor
