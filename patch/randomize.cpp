#include "patch/randomize.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>
#include <string>

#include "engine/amplifier.h"
#include "engine/renderer.h"
#include "engine/table_oscillators.h"
#include "patch/parameters.h"
#include "patch/synth.h"

namespace quenor {

// ---- Dice ----

uint64_t Dice::next() {
  // The state itself only advances by an odd constant, so it passes through all 2^64 values before
  // it repeats; the shifts and multiplications scramble a copy and never feed back into it.
  state_ += 0x9E3779B97F4A7C15u;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// Both ends can be drawn, and low must not exceed high: high = low - 1 would make the span 0 and
// divide by it. The span is computed in 64 bits because the full int32_t range has 2^32 values.
int32_t Dice::between(int32_t low, int32_t high) {
  // Multiply-and-shift with rejection of the few low products that would favour some values.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
  // This is 2^64 modulo span, the number of low products to reject. For 0 to 99 the span is 100
  // and the threshold 16, so a redraw is very rare; the upper 64 bits of the product are then 0 to
  // 99 with equal chances.
  const uint64_t threshold = (0 - span) % span;
  for (;;) {
    const unsigned __int128 product = static_cast<unsigned __int128>(next()) * span;
    if (static_cast<uint64_t>(product) >= threshold)
      return static_cast<int32_t>(low + static_cast<int64_t>(product >> 64));
  }
}

// ---- Kinds ----

std::optional<SoundKind> soundKindNamed(std::string_view name) {
  std::string lower;
  for (char ch : name) {
    if (ch != '-') lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  for (SoundKind kind : SOUND_KINDS) {
    if (soundKindName(kind) == lower) return kind;
  }
  return std::nullopt;
}

std::string soundKindNames() {
  std::string names;
  for (SoundKind kind : SOUND_KINDS) {
    if (!names.empty()) names += kind == SOUND_KINDS.back() ? " or " : ", ";
    names += soundKindName(kind);
  }
  return names;
}

// ---- Lockable values ----

namespace {

// The parameter and record behind each lockable value (the file path goes with the waveform).
struct Locked {
  const Parameter* parameter = nullptr;
  int record = -1;  // -1: no parameter holds this lock
};

constexpr std::array<Locked, LOCKABLE_COUNT> lockedValues() {
  std::array<Locked, LOCKABLE_COUNT> values{};
  for (const Parameter& p : PARAMETERS) {
    if (!p.lockable || p.kind == ParamKind::Path) continue;
    for (int record = 0; record < recordsOf(p.group); ++record)
      values[static_cast<std::size_t>(lockable(p.key, record).index)] = {&p, record};
  }
  return values;
}
constexpr std::array<Locked, LOCKABLE_COUNT> LOCKED = lockedValues();
constexpr bool everyLockHoldsAValue() {
  for (const Locked& locked : LOCKED)
    if (locked.record < 0) return false;
  return true;
}
static_assert(everyLockHoldsAValue());

const Locked& lockedOf(Lockable v) { return LOCKED[static_cast<std::size_t>(v.index)]; }

void setLockableValue(Patch& p, Lockable v, int32_t value) {
  const Locked& locked = lockedOf(v);
  locked.parameter->set(p, locked.record, value);
}

}  // namespace

std::optional<Lockable> lockableOf(Param key, int record) {
  const Parameter& p = parameter(key);
  if (!p.lockable || record < 0 || record >= recordsOf(p.group)) return std::nullopt;
  return lockable(key, record);
}

const Parameter& lockableParameter(Lockable v) { return *lockedOf(v).parameter; }

int32_t lockableValue(const Patch& patch, Lockable v) {
  const Locked& locked = lockedOf(v);
  return locked.parameter->get(patch, locked.record);
}

void copyLockable(Patch& to, const Patch& from, Lockable v) {
  setLockableValue(to, v, lockableValue(from, v));
  const Locked& locked = lockedOf(v);
  // A File waveform means little without its file, so the path travels with the waveform. Locking
  // the waveform therefore holds the path too.
  if (locked.parameter->key == Param::OscWaveform) {
    const auto record = static_cast<std::size_t>(locked.record);
    to.oscillators[record].filePath = from.oscillators[record].filePath;
  }
}

// ---- Randomize ----

namespace {

constexpr int OSC1 = 0, OSC2 = 1;

// The sound parameters (every lockable value) of a fresh Patch; file paths stay.
void resetSound(Patch& p) {
  const Patch fresh;
  for (int i = 0; i < LOCKABLE_COUNT; ++i) setLockableValue(p, {i}, lockableValue(fresh, {i}));
}

// Draws the parameters of one kind into a reset Patch.
class KindDraw {
 public:
  KindDraw(Patch& p, Dice& d) : p_(p), d_(d) {}

  void draw(SoundKind kind);

 private:
  Patch& p_;
  Dice& d_;

  // A die for each value: a recipe draws them one statement at a time (into named values where
  // a call takes more than one), so the order of the draws is the order of the statements and
  // no compiler's order of evaluating arguments changes a seed's sound.
  struct Range {
    int low, high;
  };
  int16_t n(int low, int high) { return static_cast<int16_t>(d_.between(low, high)); }
  int16_t n(Range r) { return n(r.low, r.high); }
  bool chance(int percent) { return d_.chance(percent); }
  template <std::size_t N>
  int16_t pick(const int16_t (&values)[N]) {
    return values[d_.between(0, static_cast<int32_t>(N) - 1)];
  }

  OscillatorSettings& osc(int k) { return p_.oscillators[k]; }
  EnvelopeSettings& ampEnv() { return p_.envelopes[AMP_ENVELOPE]; }
  EnvelopeSettings& oscEnv() { return p_.envelopes[OSC_ENVELOPE]; }
  EnvelopeSettings& filterEnv() { return p_.envelopes[FILTER_ENVELOPE]; }

  static void stages(EnvelopeSettings& e, std::array<int16_t, 5> time,
                     std::array<int16_t, 5> level) {
    e.time = time;
    e.level = level;
    e.likeAmp = 0;
  }
  // Full level after `attack` ms, down to `holdLevel` (1 ... 255) over `hold` ms, then to
  // silence over `release` ms: the sound lasts attack + hold + release.
  void amp(int attack, int hold, int holdLevel, int release) {
    stages(ampEnv(),
           {static_cast<int16_t>(attack), static_cast<int16_t>(hold), static_cast<int16_t>(release),
            0, 0},
           {255, static_cast<int16_t>(holdLevel), 0, 0, 0});
  }
  // amp() with its hold, hold level and release drawn from their ranges, the release first and
  // the hold last (the order these rolls have always drawn them in).
  void ampDrawn(int attack, Range hold, Range holdLevel, Range release) {
    const int releaseMs = n(release);
    const int level = n(holdLevel);
    const int holdMs = n(hold);
    amp(attack, holdMs, level, releaseMs);
  }
  // Pitch envelopes for the oscillators' "Env:" depth (12 cents a unit at full level; the
  // envelope's output is its level squared, so a ramp moves slowly near 0 and fast near 255).
  void pitchFall(int ms) {
    stages(oscEnv(), {0, static_cast<int16_t>(ms), 0, 0, 0}, {255, 0, 0, 0, 0});
  }
  void pitchRise(int ms) {
    stages(oscEnv(), {static_cast<int16_t>(ms), 0, 0, 0, 0}, {255, 255, 255, 255, 255});
  }
  void pitchStep(int ms) {
    stages(oscEnv(), {0, static_cast<int16_t>(ms), 0, 0, 0}, {0, 0, 255, 255, 255});
  }

  void voice(int k, int16_t waveform, int16_t pulseWidth, int16_t amplitude) {
    OscillatorSettings& o = osc(k);
    o.mute = 0;
    o.waveform = waveform;
    o.pulseWidth = pulseWidth;
    o.amplitude = static_cast<uint16_t>(amplitude);
  }
  int16_t tonalWaveform(int pulsePercent, int sawPercent) {
    const int r = n(0, 99);
    if (r < pulsePercent) return wave::PULSE;
    if (r < pulsePercent + sawPercent) return wave::SAW;
    return wave::TRI;
  }
  // "Pw:" for a waveform: a pulse from narrow to square; Tri from triangle to sine; Saw rising.
  int16_t shapeFor(int16_t waveform) { return waveform == wave::PULSE ? n(12, 50) : n(50, 99); }
  // A second voice that follows the first one's pitch links an interval away.
  void doubleVoice(int k, int16_t waveform, int16_t interval, int16_t amplitude) {
    voice(k, waveform, shapeFor(waveform), amplitude);
    osc(k).frequency = interval;
    osc(k).envDepth = osc(OSC1).envDepth;
    osc(k).lfoDepth = osc(OSC1).lfoDepth;
  }
  void lfo(int16_t rate, int16_t waveform) {
    OscillatorSettings& l = osc(LFO);
    l.mute = 0;
    l.frequency = rate;  // 1200 runs at about 4 Hz, each 600 more doubles it
    l.waveform = waveform;
    l.pulseWidth = 50;
  }
  void filterOff() { p_.filterPosition = filterpos::OFF; }
  // Low-pass at cutoff (about 27 Hz a unit), opened by the Filters envelope (2 units of cutoff
  // a unit of depth at full level).
  void lowPass(int cutoff, int emphasis, int envDepth, bool likeAmp) {
    p_.filterPosition = filterpos::NORMAL;
    p_.filter.cutoff = static_cast<int16_t>(cutoff);
    p_.filter.emphasis = static_cast<int16_t>(emphasis);
    p_.filter.envDepth = static_cast<int16_t>(envDepth);
    p_.filter.lowHigh = -128;
    p_.filter.bandMix = -128;
    filterEnv().likeAmp = likeAmp ? 1 : 0;
  }
  // lowPass() with its envelope depth, emphasis and cut-off drawn from their ranges, in that
  // order, following the Filters envelope.
  void lowPassDrawn(Range cutoff, Range emphasis, Range envDepth) {
    const int depth = n(envDepth);
    const int emph = n(emphasis);
    lowPass(n(cutoff), emph, depth, true);
  }
  void effectAmong(int offPercent, std::initializer_list<int16_t> others) {
    if (chance(offPercent)) return;
    const int k = n(0, static_cast<int>(others.size()) - 1);
    p_.effect = others.begin()[k];
  }

  // The recipes, one for each kind (the table of kinds names them).
 public:
  void coin() {
    p_.baseNote = n(60, 84);
    const int16_t w = tonalWaveform(65, 25);
    voice(OSC1, w, w == wave::PULSE ? n(25, 50) : shapeFor(w), 255);
    osc(OSC1).detune = chance(20);
    const int step = n(40, 110);
    pitchStep(step);
    const int16_t intervals[] = {33, 42, 58, 75, 100};  // third, fourth, fifth, sixth, octave
    osc(OSC1).envDepth = pick(intervals);
    const int release = n(120, 400);
    const int holdLevel = n(190, 255);
    amp(0, step + n(20, 80), holdLevel, release);
    if (chance(30)) {
      const int16_t amplitude = n(60, 140);
      doubleVoice(OSC2, w, chance(50) ? 1200 : 1204, amplitude);
    }
    if (chance(70)) {
      filterOff();
    } else {
      const int emphasis = n(0, 60);
      lowPass(n(150, 255), emphasis, 0, true);
    }
    effectAmong(80, {effect::ECHO, effect::DELAY});
  }

  void laser() {
    p_.baseNote = n(44, 76);
    const int16_t w = tonalWaveform(40, 40);
    voice(OSC1, w, w == wave::PULSE ? n(10, 50) : shapeFor(w), 255);
    pitchFall(n(80, 300));
    osc(OSC1).envDepth = n(80, 300);
    if (chance(30)) {
      const int16_t shape = chance(50) ? wave::TRI : wave::PULSE;
      lfo(n(1800, 2300), shape);
      osc(OSC1).lfoDepth = n(5, 20);
    }
    ampDrawn(0, {40, 150}, {170, 255}, {50, 200});
    if (chance(30)) {
      const int16_t amplitude = n(80, 200);
      doubleVoice(OSC2, w, chance(60) ? n(-20, 20) : 1200, amplitude);
    }
    if (chance(50)) {
      filterOff();
    } else {
      lowPassDrawn({120, 255}, {0, 150}, {0, 60});
    }
    effectAmong(60, {effect::ECHO, effect::ECHO, effect::DELAY, effect::FLANGE, effect::CHORUS});
  }

  void explosion() {
    // Noise draws four values a period of its pitch: C2 ... G#4 gives a rumble to a roar.
    p_.baseNote = n(24, 56);
    voice(OSC1, wave::NOISE, 50, 255);
    osc(OSC1).frequency = n(-600, 600);
    osc(OSC1).detune = chance(30);  // held values: a crackle rather than a roar
    osc(OSC1).octaveUp = chance(30);
    pitchFall(n(200, 800));
    osc(OSC1).envDepth = n(20, 150);
    const int attack = n(0, 20);
    const int body = n(100, 400);
    const int16_t bodyLevel = n(120, 210);
    const int tail = n(300, 1200);
    stages(ampEnv(),
           {static_cast<int16_t>(attack), static_cast<int16_t>(body), static_cast<int16_t>(tail), 0,
            0},
           {255, bodyLevel, 0, 0, 0});
    lowPassDrawn({30, 120}, {0, 80}, {40, 127});
    p_.filter.bandMix = n(-128, -60);
    if (chance(40)) p_.filter.preGain = n(20, 120);
    if (chance(40)) {
      const bool rumble = chance(50);
      voice(OSC2, rumble ? wave::SAW : wave::NOISE, 50, n(80, 200));
      osc(OSC2).frequency = rumble ? n(-2400, -1200) : n(-600, 600);
      osc(OSC2).envDepth = osc(OSC1).envDepth;
    }
    if (chance(20)) {
      lfo(n(600, 1500), wave::TRI);
      p_.filter.lfoDepth = n(10, 60);
    }
    effectAmong(50, {effect::ECHO, effect::WIDE, effect::DELAY});
  }

  void jump() {
    p_.baseNote = n(36, 60);
    const int16_t w = tonalWaveform(60, 15);
    voice(OSC1, w, w == wave::PULSE ? n(30, 50) : shapeFor(w), 255);
    osc(OSC1).detune = chance(25);
    pitchRise(n(100, 300));
    osc(OSC1).envDepth = n(50, 150);
    ampDrawn(0, {60, 200}, {150, 255}, {80, 250});
    if (chance(60)) {
      filterOff();
    } else {
      const int emphasis = n(0, 80);
      lowPass(n(100, 255), emphasis, 0, true);
    }
    effectAmong(85, {effect::ECHO, effect::CHORUS});
  }

  void powerUp() {
    p_.baseNote = n(36, 60);
    const int16_t w = tonalWaveform(34, 33);
    voice(OSC1, w, w == wave::PULSE ? n(20, 50) : shapeFor(w), 255);
    pitchRise(n(300, 700));
    osc(OSC1).envDepth = n(80, 200);
    if (chance(60)) {
      lfo(n(1400, 2100), wave::PULSE);  // a trill
      osc(OSC1).lfoDepth = n(20, 60);
    } else if (chance(50)) {
      lfo(n(1600, 2000), wave::TRI);  // a vibrato
      osc(OSC1).lfoDepth = n(3, 10);
    }
    {
      const int release = n(100, 300);
      const int holdLevel = n(200, 255);
      const int hold = n(250, 600);
      amp(n(10, 40), hold, holdLevel, release);
    }
    if (chance(40)) {
      const int16_t amplitude = n(60, 150);
      doubleVoice(OSC2, w, chance(50) ? 1200 : 700, amplitude);
    }
    if (chance(50)) {
      filterOff();
    } else {
      lowPassDrawn({120, 255}, {0, 120}, {0, 60});
    }
    effectAmong(50, {effect::CHORUS, effect::FLANGE, effect::ECHO});
  }

  void hit() {
    p_.baseNote = n(24, 52);
    const int r = n(0, 99);
    const int16_t w = r < 50 ? wave::NOISE : r < 80 ? wave::SAW : wave::PULSE;
    voice(OSC1, w, w == wave::PULSE ? n(20, 50) : 50, 255);
    pitchFall(n(60, 200));
    osc(OSC1).envDepth = n(30, 120);
    ampDrawn(0, {30, 100}, {100, 200}, {40, 160});
    if (chance(50)) {
      const int16_t other = w == wave::NOISE ? wave::SAW : wave::NOISE;
      voice(OSC2, other, 50, n(80, 200));
      osc(OSC2).frequency = n(-600, 600);
      osc(OSC2).envDepth = osc(OSC1).envDepth;
    }
    if (chance(60)) {
      lowPassDrawn({60, 200}, {0, 100}, {20, 100});
    } else {
      filterOff();
    }
  }

  void blip() {
    p_.baseNote = n(54, 84);
    const int16_t w = tonalWaveform(50, 20);
    voice(OSC1, w, w == wave::PULSE ? n(40, 50) : shapeFor(w), 255);
    if (chance(30)) {
      const int step = n(20, 40);
      pitchStep(step);
      osc(OSC1).envDepth = n(20, 60);
      const int release = n(20, 80);
      const int holdLevel = n(180, 255);
      amp(0, step + n(20, 50), holdLevel, release);
    } else {
      ampDrawn(0, {30, 80}, {180, 255}, {20, 80});
    }
    if (chance(70)) {
      filterOff();
    } else {
      const int emphasis = n(0, 60);
      lowPass(n(150, 255), emphasis, 0, true);
    }
  }

  // Anything: wide ranges, but the sound still starts, sounds for 50 ms at least and ends within
  // about three seconds.
  void any() {
    p_.baseNote = n(12, 84);
    for (int k = 0; k < 3; ++k) {
      if (k > 0 && !chance(35)) continue;
      const int16_t w = n(wave::PULSE, wave::NOISE);  // any but File
      const int16_t amplitude = k == 0 ? 255 : n(40, 255);
      voice(k, w, n(1, 99), amplitude);
      OscillatorSettings& o = osc(k);
      o.frequency = k == 0 ? n(-600, 600) : n(-2400, 2400);
      o.octaveUp = chance(20);
      o.twoOctavesUp = chance(10);
      o.detune = chance(25);
      o.envDepth = chance(60) ? n(-200, 200) : 0;
    }
    if (chance(50)) {
      const std::array<int16_t, 5> t = {n(0, 300), n(0, 600), n(0, 600), n(0, 600), n(0, 600)};
      stages(oscEnv(), t, {n(0, 255), n(0, 255), n(0, 255), n(0, 255), n(0, 255)});
    }
    {
      const std::array<int16_t, 5> level = {n(128, 255), n(60, 255), n(30, 255), 0, 0};
      const std::array<int16_t, 5> time = {n(0, 100), n(30, 600), n(0, 600), n(20, 800), 0};
      stages(ampEnv(), time, level);
    }
    if (chance(40)) {
      const int16_t shape = n(wave::PULSE, wave::NOISE);
      lfo(n(-600, 2300), shape);
      for (int k = 0; k < 3; ++k) {
        if (chance(50)) osc(k).lfoDepth = n(-60, 60);
      }
    }
    const int r = n(0, 99);
    if (r < 30) {
      filterOff();
    } else {
      p_.filterPosition = r < 90 ? filterpos::NORMAL : filterpos::POST;
      FilterSettings& f = p_.filter;
      f.cutoff = n(20, 255);
      f.emphasis = n(0, 200);
      f.lowHigh = n(-128, 128);
      f.bandMix = n(-128, 128);
      f.envDepth = n(-127, 127);
      f.lfoDepth = osc(LFO).mute == 0 && chance(50) ? n(-127, 127) : 0;
      f.preGain = chance(30) ? n(1, 200) : 0;
      if (chance(50)) {
        const std::array<int16_t, 5> level = {n(0, 255), n(0, 255), n(0, 255), 0, 0};
        const std::array<int16_t, 5> time = {n(0, 300), n(0, 600), n(0, 600), 0, 0};
        stages(filterEnv(), time, level);
      }
    }
    effectAmong(50, {effect::PAN, effect::WIDE, effect::CHORUS, effect::DELAY, effect::FLANGE,
                     effect::ECHO});
  }
};

// The table of kinds: a row per SoundKind, in its order.
struct KindRow {
  SoundKind kind;
  std::string_view name, title, menuTitle;
  int key;  // Ctrl+key in the window, 1 ... 9; 0 for none
  void (KindDraw::*recipe)();
};
// clang-format off
constexpr KindRow KINDS[] = {
    {SoundKind::Coin,      "coin",      "Coin",      "&Coin",      1, &KindDraw::coin},
    {SoundKind::Laser,     "laser",     "Laser",     "&Laser",     2, &KindDraw::laser},
    {SoundKind::Explosion, "explosion", "Explosion", "&Explosion", 3, &KindDraw::explosion},
    {SoundKind::Jump,      "jump",      "Jump",      "&Jump",      4, &KindDraw::jump},
    {SoundKind::PowerUp,   "powerup",   "Power-up",  "&Power-up",  5, &KindDraw::powerUp},
    {SoundKind::Hit,       "hit",       "Hit",       "&Hit",       6, &KindDraw::hit},
    {SoundKind::Blip,      "blip",      "Blip",      "&Blip",      7, &KindDraw::blip},
    {SoundKind::Any,       "any",       "Anything",  "&Anything",  8, &KindDraw::any},
};
// clang-format on
static_assert(std::size(KINDS) == SOUND_KIND_COUNT);

constexpr bool kindsInOrder() {
  for (int i = 0; i < SOUND_KIND_COUNT; ++i) {
    const KindRow& row = KINDS[i];
    if (static_cast<int>(row.kind) != i || row.key < 0 || row.key > 9) return false;
    // The menu's entry is the title with one '&' before a letter.
    const std::size_t amp = row.menuTitle.find('&');
    if (amp == std::string_view::npos || row.menuTitle.size() != row.title.size() + 1 ||
        row.menuTitle.substr(0, amp) != row.title.substr(0, amp) ||
        row.menuTitle.substr(amp + 1) != row.title.substr(amp))
      return false;
    for (int j = 0; j < i; ++j)
      if (KINDS[j].name == row.name || (row.key != 0 && KINDS[j].key == row.key)) return false;
  }
  return true;
}
static_assert(kindsInOrder(), "KINDS: one row per SoundKind in its order, names and keys unique");

const KindRow& kindRow(SoundKind kind) { return KINDS[static_cast<int>(kind)]; }

void KindDraw::draw(SoundKind kind) { (this->*kindRow(kind).recipe)(); }

}  // namespace

std::string_view soundKindName(SoundKind kind) { return kindRow(kind).name; }
std::string_view soundKindTitle(SoundKind kind) { return kindRow(kind).title; }
std::string_view soundKindMenuTitle(SoundKind kind) { return kindRow(kind).menuTitle; }
int soundKindKey(SoundKind kind) { return kindRow(kind).key; }

void randomizePatch(Patch& patch, SoundKind kind, Dice& dice, const PatchLocks& locks) {
  // The kind is drawn in full on a copy and only unlocked values come back, so locks don't change
  // what is drawn for the others. The copy keeps its file paths through the reset, so copying a
  // waveform back writes the path the Patch already had.
  Patch drawn = patch;
  resetSound(drawn);
  KindDraw(drawn, dice).draw(kind);
  for (int i = 0; i < LOCKABLE_COUNT; ++i) {
    if (!locks.locked({i})) copyLockable(patch, drawn, {i});
  }
}

void mutatePatch(Patch& patch, Dice& dice, const PatchLocks& locks) {
  for (int i = 0; i < LOCKABLE_COUNT; ++i) {
    const Lockable v{i};
    const Parameter& p = *lockedOf(v).parameter;
    // Every value takes its draws, locked or not, so a lock changes no other value's nudge.
    const bool moves = dice.chance(30);
    int32_t step = 0;
    const int32_t value = lockableValue(patch, v);
    if (p.nudge == Nudge::Time) {
      // The reach grows with the time: 400 ms moves by up to 65, while the added 5 lets a time of
      // 0 move at all.
      const int32_t most = value * 15 / 100 + 5;
      step = dice.between(-most, most);
    } else if (p.nudge != Nudge::None) {
      // Pitch values move by up to 2 percent of their range and the others by up to 4; a range of
      // 255 gives 10. Integer division makes this 0 for small ranges, hence the minimum of 1.
      const int32_t most =
          std::max<int32_t>(1, (p.high - p.low) * (p.nudge == Nudge::Pitch ? 2 : 4) / 100);
      step = dice.between(-most, most);
    }
    if (p.nudge == Nudge::None || !moves || locks.locked(v)) continue;
    // A step past either limit stops at the limit.
    setLockableValue(patch, v, std::clamp<int32_t>(value + step, p.low, p.high));
  }
}

// ---- Duds ----

SoundMeasure measureSound(const Renderer& r) {
  SoundMeasure m;
  const PCMWAVEFORMAT& f = r.waveFormat;
  // All three are needed below, two of them as divisors; without a usable format the measure keeps
  // its initial values.
  if (f.nBlockAlign == 0 || f.nSamplesPerSec == 0 || f.nChannels == 0) return m;
  m.rate = f.nSamplesPerSec;
  m.frames = r.dataBytes() / f.nBlockAlign;
  // The product needs 64 bits: in 32 it would overflow after about 4.29 million frames, some 195
  // seconds at 22050 Hz.
  m.lengthMs = static_cast<uint32_t>(static_cast<uint64_t>(m.frames) * 1000 / m.rate);
  const bool sixteen = f.wBitsPerSample == 16;
  const uint8_t* data = r.sampleData;
  // Two one-pole high-pass stages per channel at 100 Hz, y = x - x1 + R y1 with
  // R = 1 - 2 pi 100 Hz / rate in 1/65536 (41177480 = 2 pi x 100 x 65536): a constant offset and
  // the slow swing of an envelope on it (a muted patch's placeholder) read as silence.
  const int64_t pole = 65536 - 41177480 / static_cast<int64_t>(m.rate);
  struct Stage {
    int64_t in = 0, out = 0;
    int64_t step(int64_t x, int64_t pole) {
      // At 22050 Hz the pole is 65536 - 1867 = 63669, a factor of about 0.97. The division
      // truncates toward zero, so under a constant input the output shrinks to exactly 0.
      out = x - in + out * pole / 65536;
      in = x;
      return out;
    }
  };
  Stage first[2], second[2];
  bool started[2] = {false, false};
  uint64_t loudFrames = 0;
  for (uint32_t frame = 0; frame < m.frames; ++frame) {
    bool loud = false;
    for (int c = 0; c < f.nChannels && c < 2; ++c) {
      const uint8_t* s = data + static_cast<std::size_t>(frame) * f.nBlockAlign +
                         static_cast<std::size_t>(c) * (sixteen ? 2 : 1);
      // 8-bit samples are unsigned around 128; they are centred and scaled by 256 so that both
      // formats meet the same AUDIBLE_LEVEL.
      const int64_t x = sixteen ? static_cast<int16_t>(s[0] | (s[1] << 8))
                                : (static_cast<int64_t>(s[0]) - 128) * 256;
      if (!started[c]) {
        // The first stage then outputs 0 for this sample, so the second stage can start from 0
        // without priming of its own.
        first[c].in = x;  // the first sample sets the offset: no step from 0 into the sound
        started[c] = true;
      }
      const int64_t y = second[c].step(first[c].step(x, pole), pole);
      const int32_t level = static_cast<int32_t>(std::min<int64_t>(y < 0 ? -y : y, 32768));
      m.peak = std::max(m.peak, level);
      loud = loud || level >= AUDIBLE_LEVEL;
    }
    // A frame counts once, whether one channel or both are loud. The loud frames are added up
    // wherever they lie, so audibleMs is a total and not the longest stretch.
    loudFrames += loud ? 1 : 0;
  }
  m.audibleMs = static_cast<uint32_t>(loudFrames * 1000 / m.rate);
  // Make's placeholder source (or no source, for a File oscillator without a file) is no sound,
  // whatever clicks the filter and the echoes make of the offset.
  const bool noSource =
      r.sources.count() == 0 ||
      (r.sources.count() == 1 && dynamic_cast<const Amplifier*>(r.sources[0]) != nullptr);
  // Length and peak keep their measured values; only the audible time is cleared.
  if (noSource) m.audibleMs = 0;
  return m;
}

namespace {

// The sound records and words of `from` into `to`, leaving the output format, the document
// state and the observer alone.
void copySound(Patch& to, const Patch& from) {
  for (int i = 0; i < LOCKABLE_COUNT; ++i) copyLockable(to, from, {i});
}

template <class DrawOnce>
RollResult roll(Synth& synth, DrawOnce drawOnce) {
  Patch& patch = synth.patch;
  const Patch before = patch;
  RollResult result;
  for (result.draws = 1;; ++result.draws) {
    // Each try starts again from the original sound, so rejected mutations don't pile up. Copying
    // the values instead of assigning the Patch leaves its document state as make() set it.
    copySound(patch, before);
    drawOnce(patch);
    synth.make();
    result.sound = measureSound(synth.renderer);
    result.dud = isDud(result.sound);
    // The last permitted try is kept even if it is a dud, and result.dud tells the caller.
    // result.draws is the number of tries made.
    if (!result.dud || result.draws == MAX_DRAWS) break;
  }
  // A user change, but the made sound is this patch's: only the unsaved mark goes up.
  patch.unsavedChanges = 1;
  // Sent once, after the loop, with the Patch as it was before the first try, so the rejected
  // tries aren't reported from here.
  patch.notifyChanged(true, before);
  return result;
}

}  // namespace

RollResult rollRandom(Synth& synth, SoundKind kind, Dice& dice, const PatchLocks& locks) {
  return roll(synth, [&](Patch& p) { randomizePatch(p, kind, dice, locks); });
}

RollResult rollMutation(Synth& synth, Dice& dice, const PatchLocks& locks) {
  return roll(synth, [&](Patch& p) { mutatePatch(p, dice, locks); });
}

}  // namespace quenor
