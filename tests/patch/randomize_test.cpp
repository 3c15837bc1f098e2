#include "patch/randomize.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "base/wave_format.h"
#include "engine/renderer.h"
#include "engine/silent_source.h"
#include "patch/preset_file.h"
#include "patch/synth.h"
#include "tests/support/recording_sink.h"

namespace quenor {
namespace {

// Every lockable value of a patch, in lockable order.
std::vector<int32_t> values(const Patch& p) {
  std::vector<int32_t> v;
  for (int i = 0; i < LOCKABLE_COUNT; ++i) v.push_back(lockableValue(p, {i}));
  return v;
}

// What a roll must never touch, lock or no lock.
struct Untouchable {
  int16_t outputRate, stereo, sixteenBit, reserved;
  std::string presetPath;
  std::array<std::array<char, FILE_PATH_BYTES>, 4> paths;
  explicit Untouchable(const Patch& p)
      : outputRate(p.outputRate),
        stereo(p.stereo),
        sixteenBit(p.sixteenBit),
        reserved(p.reserved),
        presetPath(p.presetPath) {
    for (int k = 0; k < 4; ++k) paths[k] = p.oscillators[k].filePath;
  }
  bool operator==(const Untouchable&) const = default;
};

// A patch far from the defaults, with odd output words and file paths.
Patch variedPatch(uint64_t seed) {
  Patch p;
  p.outputRate = rate::HZ_11025;
  p.stereo = 0;
  p.sixteenBit = 1;
  p.reserved = 7;
  p.presetPath = "COIN.SYN";
  p.oscillators[0].setPath("BELL.OSC");
  p.oscillators[2].setPath("DRUM.WAV");
  Dice dice(seed);
  randomizePatch(p, SoundKind::Any, dice, {});
  return p;
}

uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t h = 0xCBF29CE484222325u;
  // Hashing the image keeps the expected values short. The product wraps modulo 2^64, which is
  // defined for unsigned types.
  for (uint8_t b : bytes) h = (h ^ b) * 0x100000001B3u;
  return h;
}

class RollTest : public ::testing::Test {
 protected:
  testing::RecordingSink sink;
  std::unique_ptr<SampleBuffer> buffer = std::make_unique<SampleBuffer>();
  Synth synth{buffer->bytes()};

  std::vector<uint8_t> image() const {
    const Renderer& r = synth.renderer;
    return std::vector<uint8_t>(r.imageBase, r.imageBase + r.imageSize());
  }
};

TEST(DiceTest, IsSplitMix64) {
  Dice dice(0);
  // These are the first three outputs of the published algorithm for seed 0. Another generator,
  // however random, would change what a seed stands for.
  EXPECT_EQ(dice.next(), 0xE220A8397B1DCDAFu);
  EXPECT_EQ(dice.next(), 0x6E789E6AA1B965F4u);
  EXPECT_EQ(dice.next(), 0x06C45D188009454Fu);
}

TEST(DiceTest, BetweenHitsEveryValueEvenlyAndNothingElse) {
  Dice dice(42);
  std::map<int32_t, int> counts;
  for (int i = 0; i < 70000; ++i) ++counts[dice.between(-3, 3)];
  ASSERT_EQ(counts.size(), 7u);
  for (auto [value, count] : counts) {
    EXPECT_GE(value, -3);
    EXPECT_LE(value, 3);
    // 70000 draws over 7 values give 10000 each on average with a standard deviation of about 93,
    // so 500 is wide enough for chance and still catches a skewed range.
    EXPECT_NEAR(count, 10000, 500) << value;
  }
  EXPECT_EQ(dice.between(5, 5), 5);
  for (int i = 0; i < 100; ++i) {
    // The span is 2^32 values, one more than 32 bits can count up to, so a span computed in 32
    // bits would wrap to 0.
    const int32_t v = dice.between(INT32_MIN, INT32_MAX);
    (void)v;  // the full range: no overflow, any value allowed
  }
}

TEST(SoundKindTest, NamesRoundTrip) {
  for (SoundKind kind : SOUND_KINDS) EXPECT_EQ(soundKindNamed(soundKindName(kind)), kind);
  EXPECT_EQ(soundKindNamed("Power-Up"), SoundKind::PowerUp);
  EXPECT_EQ(soundKindNamed("EXPLOSION"), SoundKind::Explosion);
  EXPECT_EQ(soundKindNamed("coins"), std::nullopt);
  EXPECT_EQ(soundKindNamed(""), std::nullopt);
}

TEST(LockTest, EveryLockableIsItsOwnField) {
  const Patch from = variedPatch(1);
  const Patch base = variedPatch(2);
  const std::vector<int32_t> baseValues = values(base);
  for (int i = 0; i < LOCKABLE_COUNT; ++i) {
    // Only value i may move. Comparing the full list catches a copy that also writes a neighbour
    // or writes the wrong field.
    Patch to = base;
    copyLockable(to, from, {i});
    std::vector<int32_t> expected = baseValues;
    expected[i] = lockableValue(from, {i});
    EXPECT_EQ(values(to), expected) << i;
  }
}

TEST(LockTest, LocksHoldUnderAThousandRolls) {
  Dice lockDice(7);
  int changedUnlocked = 0;
  for (int roll = 0; roll < 1000; ++roll) {
    Patch patch = variedPatch(1000 + roll);
    PatchLocks locks;
    for (int i = 0; i < LOCKABLE_COUNT; ++i) locks.setLocked({i}, lockDice.chance(30));
    const std::vector<int32_t> before = values(patch);
    const Untouchable untouchable(patch);
    Dice dice(roll);
    if (roll % 2 == 0) {
      randomizePatch(patch, SOUND_KINDS[roll / 2 % SOUND_KIND_COUNT], dice, locks);
    } else {
      mutatePatch(patch, dice, locks);
    }
    const std::vector<int32_t> after = values(patch);
    for (int i = 0; i < LOCKABLE_COUNT; ++i) {
      if (locks.locked({i})) {
        ASSERT_EQ(after[i], before[i]) << "roll " << roll << " lockable " << i;
      } else if (after[i] != before[i]) {
        ++changedUnlocked;
      }
    }
    ASSERT_EQ(Untouchable(patch), untouchable) << roll;
  }
  EXPECT_GT(changedUnlocked, 1000);  // the rolls did draw
}

TEST(LockTest, ALockChangesNoOtherValuesDraw) {
  for (bool mutate : {false, true}) {
    Patch free = variedPatch(3), locked = free;
    PatchLocks locks;
    locks.setLocked(lockable(Param::OscFrequency, 0), true);
    locks.setLocked(lockable(Param::EnvTime2, 0), true);
    Dice a(99), b(99);
    if (mutate) {
      mutatePatch(free, a, {});
      mutatePatch(locked, b, locks);
    } else {
      randomizePatch(free, SoundKind::Laser, a, {});
      randomizePatch(locked, SoundKind::Laser, b, locks);
    }
    const std::vector<int32_t> f = values(free), l = values(locked);
    for (int i = 0; i < LOCKABLE_COUNT; ++i) {
      if (!locks.locked({i})) {
        EXPECT_EQ(l[i], f[i]) << i;
      }
    }
  }
}

TEST(RandomizeTest, SameSeedSamePatchDifferentSeedAnother) {
  for (SoundKind kind : SOUND_KINDS) {
    Patch a, b, c;
    Dice da(5), db(5), dc(6);
    randomizePatch(a, kind, da, {});
    randomizePatch(b, kind, db, {});
    randomizePatch(c, kind, dc, {});
    EXPECT_EQ(encodePreset(a), encodePreset(b)) << soundKindName(kind);
    EXPECT_NE(encodePreset(a), encodePreset(c)) << soundKindName(kind);
  }
}

// The draws are part of the program's behaviour: a seed names the same preset everywhere.
TEST(RandomizeTest, SeedOneDrawsTheSamePresetsEverywhere) {
  // Changing the order, number or range of the draws moves these hashes, and so does a change to
  // the preset layout or its defaults, since the hash covers the full image.
  const std::map<SoundKind, uint64_t> golden = {
      {SoundKind::Coin, 0x46696464D11AC453u},      {SoundKind::Laser, 0xE7E88EEBAB21E5EAu},
      {SoundKind::Explosion, 0xF8F923EAE0CFC459u}, {SoundKind::Jump, 0xD6473CC80A2AF25Eu},
      {SoundKind::PowerUp, 0x35ED0FE969E25FCDu},   {SoundKind::Hit, 0x7E4513147A3BCC28u},
      {SoundKind::Blip, 0x0ECAC3286D7F9236u},      {SoundKind::Any, 0xE3895C04285B7DE4u},
  };
  for (SoundKind kind : SOUND_KINDS) {
    Patch p;
    Dice dice(1);
    randomizePatch(p, kind, dice, {});
    EXPECT_EQ(fnv1a(encodePreset(p)), golden.at(kind)) << soundKindName(kind);
  }
}

TEST(MutateTest, NudgesOnlyNumbersAndOnlyALittle) {
  int moved = 0;
  for (int roll = 0; roll < 1000; ++roll) {
    const Patch before = variedPatch(roll);
    Patch after = before;
    Dice dice(roll);
    mutatePatch(after, dice, {});
    for (int i = 0; i < LOCKABLE_COUNT; ++i) {
      const int32_t was = lockableValue(before, {i}), now = lockableValue(after, {i});
      if (was == now) continue;
      ++moved;
      // Times: 15 % of themselves and 5 ms; other numbers a few percent of their range, at most
      // about a semitone for the pitches.
      const Param key = lockableParameter({i}).key;
      const bool time = key >= Param::EnvTime1 && key <= Param::EnvTime5;
      const int32_t bound = time ? was * 15 / 100 + 5 : 100;
      ASSERT_LE(std::abs(now - was), bound) << "roll " << roll << " lockable " << i;
      const bool isSwitchOrChoice = lockableParameter({i}).kind != ParamKind::Number;
      ASSERT_FALSE(isSwitchOrChoice) << "roll " << roll << " lockable " << i;
    }
  }
  // Each number moves with a chance of 30 %: of the some 46 that a roll nudges, less the draws
  // of a zero step, 13725 moves in these thousand rolls (a chance of 40 % would give 18257).
  EXPECT_GT(moved, 12500);
  EXPECT_LT(moved, 15000);
}

// A frame exactly at the audible level counts as audible. A step of A from a settled silence
// comes out of the high-pass as exactly A on its frame and less after it, so 45 steps of 512
// (every 2000 frames, at 44100 Hz) are 45 audible frames, 1 ms; steps of 511 are none.
TEST(SoundMeasureTest, AFrameAtTheAudibleLevelCounts) {
  constexpr uint32_t FRAMES = 46 * 2000;
  for (const int32_t step : {AUDIBLE_LEVEL, AUDIBLE_LEVEL - 1}) {
    SCOPED_TRACE(step);
    std::vector<uint8_t> bytes(WAVE_HEADER_BYTES + 2 * FRAMES + 64);
    Renderer r(bytes.data(), FRAMES);
    r.writeWaveHeader(44100, 1, 16);
    r.sampleCount = FRAMES;
    ASSERT_EQ(r.dataBytes(), 2 * FRAMES);
    for (uint32_t i = 0; i < FRAMES; ++i) {
      const int16_t v = (i / 2000) % 2 == 1 ? static_cast<int16_t>(step) : int16_t{0};
      r.sampleData[2 * i] = static_cast<uint8_t>(v & 0xFF);
      r.sampleData[2 * i + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
    r.sources.add(new SilentSource(65535));  // a source of its own: not Make's placeholder
    const SoundMeasure m = measureSound(r);
    EXPECT_EQ(m.peak, step);
    EXPECT_EQ(m.audibleMs, step == AUDIBLE_LEVEL ? 45u * 1000 / 44100 : 0u);
  }
}

TEST_F(RollTest, SameSeedSameSoundBytes) {
  for (SoundKind kind : SOUND_KINDS) {
    // Two generators with one seed: a has moved on after the first roll, so b is needed to start
    // again from 11.
    Dice a(11), b(11);
    rollRandom(synth, kind, a, {});
    const std::vector<uint8_t> first = image();
    rollRandom(synth, SoundKind::Blip, a, {});  // something else in between
    rollRandom(synth, kind, b, {});
    EXPECT_EQ(image(), first) << soundKindName(kind);
  }
}

TEST_F(RollTest, NoDudInAThousandRollsOfEachKind) {
  synth.patch.outputRate = rate::HZ_11025;  // the coarsest output: 8-bit mono at 11025 Hz
  synth.patch.stereo = 0;
  synth.patch.sixteenBit = 0;
  for (SoundKind kind : SOUND_KINDS) {
    int redraws = 0;
    for (int k = 0; k < 1000; ++k) {
      Dice dice(k);
      const RollResult r = rollRandom(synth, kind, dice, {});
      ASSERT_FALSE(r.dud) << soundKindName(kind) << " seed " << k;
      ASSERT_GE(r.sound.audibleMs, MIN_AUDIBLE_MS);
      // draws counts the accepted draw too, so a roll that succeeds at once adds 0.
      redraws += r.draws - 1;
    }
    EXPECT_LT(redraws, 50) << soundKindName(kind);  // the ranges rarely draw a dud at all
  }
}

TEST_F(RollTest, DudsAreTheSilentAndTheShort) {
  struct Row {
    const char* what;
    void (*setUp)(Patch&);
    bool dud;
  };
  // The second and third oscillators of a fresh Patch are muted already, so changing the first
  // alone can silence the sound. The 20 and 60 ms rows lie on either side of the shortest sound
  // that passes.
  const Row rows[] = {
      {"the fresh patch", [](Patch&) {}, false},
      {"all oscillators muted", [](Patch& p) { p.oscillators[0].mute = 1; }, true},
      {"amplitude 0", [](Patch& p) { p.oscillators[0].amplitude = 0; }, true},
      {"a File oscillator without a file", [](Patch& p) { p.oscillators[0].waveform = 4; }, true},
      {"a 20 ms sound",
       [](Patch& p) {
         p.envelopes[0].time = {0, 20, 0, 0, 0};
       },
       true},
      {"a 60 ms sound",
       [](Patch& p) {
         p.envelopes[0].time = {0, 60, 0, 0, 0};
       },
       false},
      {"amp levels all 0",
       [](Patch& p) {
         p.envelopes[0].level = {0, 0, 0, 0, 0};
       },
       true},
  };
  for (const Row& row : rows) {
    for (int16_t outputRate : {rate::HZ_11025, rate::HZ_44100}) {
      Patch& p = synth.patch;
      // Starts each run afresh, or the muting and zero levels of earlier rows would carry over.
      p = Patch();
      p.outputRate = outputRate;
      // Pairs 8 bits with the lower rate and 16 with the higher, so the verdict has to hold for a
      // coarse and a fine output format.
      p.sixteenBit = outputRate == rate::HZ_44100;
      row.setUp(p);
      synth.make();
      EXPECT_EQ(isDud(measureSound(synth.renderer)), row.dud) << row.what << " " << outputRate;
    }
  }
  Patch& p = synth.patch;
  p = Patch();
  synth.make();
  const SoundMeasure m = measureSound(synth.renderer);
  EXPECT_EQ(m.rate, 22050u);
  EXPECT_EQ(m.lengthMs, 400u);  // 17648 frames at 44100 Hz
  EXPECT_GT(m.audibleMs, 200u);
  EXPECT_GT(m.peak, 16000);
}

TEST_F(RollTest, LocksThatSilenceEverythingGiveUpAfterTheLastDraw) {
  // Whatever else is drawn (filters ringing on the placeholder's offset, echoes of the click
  // where it starts), three muted oscillators give no sound.
  PatchLocks locks;
  for (int k = 0; k < 3; ++k) {
    synth.patch.oscillators[k].mute = 1;
    locks.setLocked(lockable(Param::OscMute, k), true);
  }
  for (SoundKind kind : SOUND_KINDS) {
    for (uint64_t seed = 0; seed < 4; ++seed) {
      Dice dice(seed);
      const RollResult r = rollRandom(synth, kind, dice, locks);
      EXPECT_TRUE(r.dud) << soundKindName(kind) << " " << seed;
      EXPECT_EQ(r.draws, MAX_DRAWS);
      EXPECT_LT(r.sound.audibleMs, MIN_AUDIBLE_MS);
    }
  }
}

class PanelStandIn : public PatchObserver {
 public:
  void changed(bool whole, const Patch& before) override {
    replacements.push_back(whole);
    frequencyBefore = before.oscillators[0].frequency;
  }
  std::vector<bool> replacements;
  int16_t frequencyBefore = 0;
};

TEST_F(RollTest, ARollKeepsThePanelsEditsAndShowsItsResult) {
  for (bool mutate : {false, true}) {
    Patch& p = synth.patch;
    p = Patch();
    PanelStandIn panel;
    p.setObserver(&panel);
    p.oscillators[0].frequency = 777;  // an edit the panel wrote into the Patch
    PatchLocks locks;
    locks.setLocked(lockable(Param::OscFrequency, 0), true);
    Dice dice(3);
    if (mutate) {
      rollMutation(synth, dice, locks);
    } else {
      rollRandom(synth, SoundKind::Jump, dice, locks);
    }
    EXPECT_EQ(panel.replacements, std::vector<bool>{true});
    EXPECT_EQ(panel.frequencyBefore, 777);
    EXPECT_EQ(p.oscillators[0].frequency, 777);
    EXPECT_EQ(p.observer(), &panel);
    EXPECT_EQ(p.unsavedChanges, 1);
    EXPECT_EQ(p.changedSinceMake, 0);  // the sound is the patch's
    EXPECT_TRUE(synth.soundMade);
    p.setObserver(nullptr);
  }
}

TEST_F(RollTest, AMutationStartsFromThePatchOnEveryDraw) {
  // A patch that is already a dud: every nudge stays a dud, and each draw starts over from it
  // (nudges do not pile up over the draws).
  Patch& p = synth.patch;
  p.envelopes[0].time = {0, 10, 0, 0, 0};
  PatchLocks locks;  // no later stage gets a level, so the sound ends after stage 2
  for (Param level : {Param::EnvLevel2, Param::EnvLevel3, Param::EnvLevel4, Param::EnvLevel5})
    locks.setLocked(lockable(level, 0), true);
  Dice dice(8);
  const RollResult r = rollMutation(synth, dice, locks);
  EXPECT_TRUE(r.dud);
  EXPECT_EQ(r.draws, MAX_DRAWS);
  EXPECT_LE(p.envelopes[0].time[1], 10 * 15 / 100 + 5 + 10);
}

}  // namespace
}  // namespace quenor
