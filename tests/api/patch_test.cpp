// The patch handle: values by parameter and record, locks that rolls and mutations keep, the
// preset and the sound it gives, its messages, and sound files given as bytes.
#include <algorithm>
#include <cstring>

#include "tests/api/api_support.h"

namespace quenor::api_testing {
namespace {

// EXPECT and not ASSERT, because a fatal assertion needs a function returning void. On failure the
// pointer stays null and the size 0, which gives empty bytes.
Bytes presetOf(quenor_patch* p) {
  void* preset = nullptr;
  size_t size = 0;
  EXPECT_EQ(quenor_patch_preset(p, &preset, &size), QUENOR_OK);
  return taken(preset, size);
}

// expected lets a test ask for QUENOR_WARNING, where a sound is still handed out. A render that
// gives none returns empty bytes, and its messages are printed with the failure.
Bytes soundOf(quenor_patch* p, int expected = QUENOR_OK) {
  void* wav = nullptr;
  size_t size = 0;
  EXPECT_EQ(quenor_patch_render(p, &wav, &size), expected) << quenor_patch_messages(p);
  return wav ? taken(wav, size) : Bytes();
}

int32_t valueOf(quenor_patch* p, int index, int record) {
  int32_t v = 0;
  EXPECT_EQ(quenor_patch_get(p, index, record, &v), QUENOR_OK);
  return v;
}

TEST(ApiPatch, ALoadedPresetSavesAndSoundsAsItsFile) {
  for (const fs::path& path : examplePresets()) {
    const Bytes file = readBytes(path);
    auto p = newPatch();
    ASSERT_EQ(quenor_patch_load(p.get(), file.data(), file.size()), QUENOR_OK) << path;
    EXPECT_STREQ(quenor_patch_messages(p.get()), "");
    void* wav = nullptr;
    size_t size = 0;
    ASSERT_EQ(quenor_render_preset(file.data(), file.size(), &wav, &size), QUENOR_OK);
    // The handle's render must equal the one-shot render of the same file byte for byte, WAV
    // header included.
    EXPECT_EQ(soundOf(p.get()), taken(wav, size)) << path;
    // Saved as the window saves it: the loaded preset again, with the output the patch's own.
    auto again = newPatch();
    const Bytes saved = presetOf(p.get());
    ASSERT_EQ(quenor_patch_load(again.get(), saved.data(), saved.size()), QUENOR_OK);
    // The saved bytes are not compared with the file, since the output settings may differ. What
    // must hold is that loading and saving them once more changes nothing.
    EXPECT_EQ(presetOf(again.get()), saved);
  }
}

TEST(ApiPatch, ARefusedPresetSaysWhyInTheLoadersWords) {
  const Bytes good = readBytes(fs::path(QUENOR_SOURCE_DIR) / "presets/coin.syn");
  Bytes later = good;
  // Offset 7 comes after the five tag bytes and the two bytes of the major version, the layout
  // spelled out in the second case below. The major version stays 1, hence "(1.3)" in the message.
  later[7] = 3;  // minor version 3
  struct Case {
    Bytes preset;
    int code;
    const char* messages;
  };
  const Case cases[] = {
      {Bytes(good.begin(), good.begin() + 300), QUENOR_E_TRUNCATED,
       "Error: File sounds/coin.syn is truncated.\n"},
      {Bytes{'S', 'Y', 'N', 'T', 'X', 1, 0, 2, 0}, QUENOR_E_NOT_PRESET,
       "Error: File sounds/coin.syn is not correct type, or is corrupt.\n"},
      {later, QUENOR_E_LATER_VERSION, "Error: File is from a later version of Quenor, (1.3)\n"},
  };
  for (const Case& c : cases) {
    auto p = newPatch();
    ASSERT_EQ(quenor_patch_set_preset_path(p.get(), "sounds/coin.syn"), QUENOR_OK);
    EXPECT_EQ(quenor_patch_load(p.get(), c.preset.data(), c.preset.size()), c.code);
    // Compared whole, final line break included, so an additional message fails as well. The path
    // set above appears in the first two texts, while the later-version text names no file.
    EXPECT_STREQ(quenor_patch_messages(p.get()), c.messages);
  }
  // Without a path, or with an empty one, the preset is "(preset)".
  for (const char* path : {static_cast<const char*>(nullptr), ""}) {
    // The null entry stands for a handle on which the path is not set at all, and the empty one
    // for a path set to nothing; both must give the same name.
    auto p = newPatch();
    if (path) ASSERT_EQ(quenor_patch_set_preset_path(p.get(), path), QUENOR_OK);
    EXPECT_EQ(quenor_patch_load(p.get(), good.data(), 20), QUENOR_E_TRUNCATED);
    EXPECT_STREQ(quenor_patch_messages(p.get()), "Error: File (preset) is truncated.\n");
  }
}

TEST(ApiPatch, ValuesAreSetWithinWhatTheParameterTakes) {
  auto p = newPatch();
  const int frequency = param("oscillator.frequency");
  const int waveform = param("oscillator.waveform");
  const int mute = param("oscillator.mute");
  const int cutoff = param("filter.cutoff");
  const int reserved = param("word.reserved");
  const int file = param("oscillator.filePath");
  struct Case {
    int index, record;
    int32_t value;
    int code;
  };
  // Frequency is tried at both ends of its range and one past the top, and at records 4 and -1
  // around its valid 0 to 3. The waveform value is refused because it is none of its choices, and
  // cutoff has a single record. The file path takes no number: it goes through
  // quenor_patch_set_file. The last index is one past the table.
  const Case cases[] = {
      {frequency, 2, -2400, QUENOR_OK},
      {frequency, 3, 2400, QUENOR_OK},
      {frequency, 0, 2401, QUENOR_E_VALUE},
      {frequency, 4, 0, QUENOR_E_RECORD},
      {frequency, -1, 0, QUENOR_E_RECORD},
      {waveform, 1, 0x1FC, QUENOR_E_VALUE},
      {mute, 0, 1, QUENOR_OK},
      {mute, 0, 2, QUENOR_E_VALUE},
      {cutoff, 0, 255, QUENOR_OK},
      {cutoff, 1, 255, QUENOR_E_RECORD},
      {reserved, 0, -7, QUENOR_OK},
      {file, 0, 0, QUENOR_E_VALUE},
      {quenor_parameter_count(), 0, 0, QUENOR_E_PARAMETER},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quenor_patch_set(p.get(), c.index, c.record, c.value), c.code)
        << c.index << "/" << c.record << " = " << c.value;
    // Only accepted values are read back; what a refused set leaves behind is not checked here.
    if (c.code == QUENOR_OK) {
      EXPECT_EQ(valueOf(p.get(), c.index, c.record), c.value);
    }
  }
  // A choice takes its values: the waveform's are dialog ids.
  const quenor_parameter* w = quenor_parameter_at(waveform);
  ASSERT_EQ(w->choice_count, 5);
  // Position 3 in the list gives the value to store; setting the position itself would not select
  // Noise.
  const int32_t noise = quenor_parameter_choice_value(waveform, 3);
  EXPECT_STREQ(quenor_parameter_choice_name(waveform, 3), "Noise");
  EXPECT_EQ(quenor_patch_set(p.get(), waveform, 1, noise), QUENOR_OK);
  EXPECT_EQ(valueOf(p.get(), waveform, 1), noise);

  EXPECT_EQ(quenor_patch_set_file(p.get(), 2, "boom.wav"), QUENOR_OK);
  EXPECT_STREQ(quenor_patch_file(p.get(), 2), "boom.wav");
  // A record whose file was not set reads "NA", whereas a record that does not exist gives null,
  // as record 4 does below.
  EXPECT_STREQ(quenor_patch_file(p.get(), 0), "NA");
  ASSERT_EQ(quenor_patch_set_file(p.get(), 3, "lfo.wav"), QUENOR_OK);  // the LFO's record too
  EXPECT_STREQ(quenor_patch_file(p.get(), 3), "lfo.wav");
  EXPECT_EQ(quenor_patch_file(p.get(), 4), nullptr);
}

TEST(ApiPatch, ANewPatchRollsThePresetsOfQuenorRoll) {
  // 0 and 18446744073709551615 (2^64 - 1) are the ends of the seed's range, so a seed narrowed or
  // treated as signed on one of the two paths would show up as different presets.
  for (uint64_t seed : {0ull, 41ull, 18446744073709551615ull}) {
    auto p = newPatch();
    ASSERT_EQ(quenor_patch_roll(p.get(), "explosion", seed), QUENOR_OK);
    void* preset = nullptr;
    size_t size = 0;
    ASSERT_EQ(quenor_roll("explosion", seed, &preset, &size), QUENOR_OK);
    // Equal bytes also mean that a new handle brings no lock or value of its own into the roll.
    EXPECT_EQ(presetOf(p.get()), taken(preset, size)) << seed;
  }
}

TEST(ApiPatch, LockedValuesStayThroughRollsAndMutations) {
  auto p = newPatch();
  const int frequency = param("oscillator.frequency");
  // An element of an array field is a parameter in its own right, with the subscript in its key,
  // so it is locked apart from its neighbours.
  const int time2 = param("envelope.time[1]");
  const int rate = param("word.outputRate");
  ASSERT_EQ(quenor_patch_set(p.get(), frequency, 0, 1234), QUENOR_OK);
  ASSERT_EQ(quenor_patch_set(p.get(), time2, 0, 777), QUENOR_OK);
  ASSERT_EQ(quenor_patch_lock(p.get(), frequency, 0, 1), QUENOR_OK);
  ASSERT_EQ(quenor_patch_lock(p.get(), time2, 0, 1), QUENOR_OK);
  EXPECT_EQ(quenor_patch_locked(p.get(), frequency, 0), 1);
  // A lock holds for one record: locking oscillator 1's frequency leaves oscillator 2's free.
  EXPECT_EQ(quenor_patch_locked(p.get(), frequency, 1), 0);
  EXPECT_EQ(quenor_patch_lock(p.get(), rate, 0, 1), QUENOR_E_NOT_LOCKABLE);
  for (uint64_t seed = 1; seed <= 5; ++seed) {
    EXPECT_GE(quenor_patch_roll(p.get(), "laser", seed), 0);
    // Each mutation starts from the patch the roll has just left, so the two locks have to survive
    // ten changes in a row on one handle.
    EXPECT_GE(quenor_patch_mutate(p.get(), seed), 0);
    EXPECT_EQ(valueOf(p.get(), frequency, 0), 1234) << seed;
    EXPECT_EQ(valueOf(p.get(), time2, 0), 777) << seed;
  }
  // Unlocked, the roll draws them afresh.
  ASSERT_EQ(quenor_patch_lock(p.get(), frequency, 0, 0), QUENOR_OK);
  ASSERT_EQ(quenor_patch_lock(p.get(), time2, 0, 0), QUENOR_OK);
  ASSERT_GE(quenor_patch_roll(p.get(), "laser", 1), 0);
  // Fails only if both old values come back together, as one alone could be drawn again by chance.
  EXPECT_FALSE(valueOf(p.get(), frequency, 0) == 1234 && valueOf(p.get(), time2, 0) == 777);
}

// A roll whose every draw stays near-silent, or whose kept draw cannot use its sound file, is made
// all the same and says so; a roll that could be made as meant says nothing.
TEST(ApiPatch, ARollNotMadeAsMeantWarnsWithTheKeptDrawsMessages) {
  const int mute = param("oscillator.mute");
  auto muted = newPatch();
  // With all three oscillators muted and the mutes locked, no draw can turn one on again, so each
  // of the 12 draws stays silent and the roll ends with the warning.
  for (int osc = 0; osc < 3; ++osc) {
    ASSERT_EQ(quenor_patch_set(muted.get(), mute, osc, 1), QUENOR_OK);
    ASSERT_EQ(quenor_patch_lock(muted.get(), mute, osc, 1), QUENOR_OK);
  }
  EXPECT_EQ(quenor_patch_roll(muted.get(), "coin", 1), QUENOR_WARNING);
  EXPECT_STREQ(quenor_patch_messages(muted.get()),
               "Warning: near-silent or audible for less than 30 ms in every one of 12 draws; "
               "the last one is kept\n");

  const int waveform = param("oscillator.waveform");
  auto missing = newPatch();
  ASSERT_EQ(
      quenor_patch_set(missing.get(), waveform, 0, quenor_parameter_choice_value(waveform, 4)),
      QUENOR_OK);
  ASSERT_EQ(quenor_patch_set_file(missing.get(), 0, "nowhere.wav"), QUENOR_OK);
  // Locking the waveform keeps oscillator 1 on "File" through the draws, so the roll depends on a
  // sound file that does not exist.
  ASSERT_EQ(quenor_patch_lock(missing.get(), waveform, 0, 1), QUENOR_OK);
  EXPECT_EQ(quenor_patch_roll(missing.get(), "laser", 1), QUENOR_WARNING);
  // rfind from position 0 tests the beginning only; whatever follows the load error is left open.
  EXPECT_EQ(std::string(quenor_patch_messages(missing.get()))
                .rfind("Error: Unable to load .WAV nowhere.wav\n", 0),
            0u)
      << quenor_patch_messages(missing.get());

  // The counterpart: the same kind and seed as the muted roll, but with nothing locked, gives no
  // warning and no message.
  auto plain = newPatch();
  EXPECT_EQ(quenor_patch_roll(plain.get(), "coin", 1), QUENOR_OK);
  EXPECT_STREQ(quenor_patch_messages(plain.get()), "");
}

TEST(ApiPatch, AMutationIsTheSameForTheSameSeedAndPreset) {
  const Bytes coin = readBytes(fs::path(QUENOR_SOURCE_DIR) / "presets/coin.syn");
  void* a = nullptr;
  void* b = nullptr;
  size_t aSize = 0, bSize = 0;
  ASSERT_EQ(quenor_mutate(coin.data(), coin.size(), 9, &a, &aSize), QUENOR_OK);
  ASSERT_EQ(quenor_mutate(coin.data(), coin.size(), 9, &b, &bSize), QUENOR_OK);
  const Bytes first = taken(a, aSize), second = taken(b, bSize);
  EXPECT_EQ(first, second);
  auto p = newPatch();
  ASSERT_EQ(quenor_patch_load(p.get(), coin.data(), coin.size()), QUENOR_OK);
  // Guards against a mutation that changes nothing, which would pass the comparisons of equal
  // results on either side of it.
  EXPECT_NE(first, presetOf(p.get()));
  ASSERT_EQ(quenor_patch_mutate(p.get(), 9), QUENOR_OK);
  EXPECT_EQ(presetOf(p.get()), first);
  void* c = nullptr;
  // A refused mutation leaves no result behind, so there is nothing to free. The size is not
  // looked at, and reusing aSize is harmless because first already holds its copy.
  EXPECT_EQ(quenor_mutate(coin.data(), 100, 9, &c, &aSize), QUENOR_E_TRUNCATED);
  EXPECT_EQ(c, nullptr);
}

// A 16-bit mono WAV of a few hundred frames of a square wave.
Bytes squareWave() {
  // 800 frames of 2 bytes are 1600 data bytes; with the 44 header bytes the file has 1644, and the
  // RIFF length, which leaves out its own first 8 bytes, is 36 + 1600 = 1636.
  const uint32_t frames = 800;
  Bytes w;
  auto u16 = [&](uint32_t v) {
    w.push_back(static_cast<uint8_t>(v));
    w.push_back(static_cast<uint8_t>(v >> 8));
  };
  // Low half first, so that both helpers write little-endian as WAV requires: 22050 (0x5622)
  // becomes 22 56 00 00.
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  for (char c : std::string("RIFF")) w.push_back(static_cast<uint8_t>(c));
  u32(36 + frames * 2);
  for (char c : std::string("WAVEfmt ")) w.push_back(static_cast<uint8_t>(c));
  u32(16);
  // PCM, one channel, 22050 frames and 22050 x 2 = 44100 bytes a second, block align 2, 16 bits.
  // Block align 2 with one channel is what the reader takes for 16-bit mono.
  u16(1), u16(1), u32(22050), u32(44100), u16(2), u16(16);
  for (char c : std::string("data")) w.push_back(static_cast<uint8_t>(c));
  u32(frames * 2);
  // The level flips every 20 frames, starting low, so a period is 40 frames, about 551 Hz at this
  // rate. The cast stores -12000 in two's complement as 53536.
  for (uint32_t i = 0; i < frames; ++i) u16((i / 20) % 2 ? 12000 : static_cast<uint16_t>(-12000));
  return w;
}

TEST(ApiPatch, SoundFilesGivenAsBytesSoundAsTheFilesBesideThePreset) {
  const int waveform = param("oscillator.waveform");
  const int32_t fileWave = quenor_parameter_choice_value(waveform, 4);
  ASSERT_STREQ(quenor_parameter_choice_name(waveform, 4), "File");
  const Bytes wave = squareWave();
  // The tag and 16 little-endian levels, 36 bytes in all: 50, 30, 20 and 10 for harmonics 1, 3, 5
  // and 7, and 0 for the others.
  const Bytes harmonics = {'O', 'S', 'C', ' ', 50, 0, 0, 0, 30, 0, 0, 0, 20, 0, 0, 0, 10, 0,
                           0,   0,   0,   0,   0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0};
  auto setUp = [&](quenor_patch* p) {
    EXPECT_EQ(quenor_patch_set(p, waveform, 0, fileWave), QUENOR_OK);
    // The name is a full path with backslashes and in capitals, while the file is square.wav both
    // on disk and as given bytes. The sounds match only if the last part of the path is taken and
    // case is ignored in both lookups.
    EXPECT_EQ(quenor_patch_set_file(p, 0, "C:\\SOUNDS\\SQUARE.WAV"), QUENOR_OK);
    EXPECT_EQ(quenor_patch_set(p, waveform, 1, fileWave), QUENOR_OK);
    EXPECT_EQ(quenor_patch_set_file(p, 1, "organ.osc"), QUENOR_OK);
  };

  Folder folder;
  writeBytes(folder / "square.wav", wave);
  writeBytes(folder / "organ.osc", harmonics);
  auto onDisk = newPatch();
  setUp(onDisk.get());
  // x.syn is not written: its path just tells the handle which folder to look in for the sound
  // files.
  ASSERT_EQ(quenor_patch_set_preset_path(onDisk.get(), (folder / "x.syn").c_str()), QUENOR_OK);
  const Bytes expected = soundOf(onDisk.get());

  auto given = newPatch();
  setUp(given.get());
  ASSERT_EQ(quenor_patch_add_sound_file(given.get(), "square.wav", wave.data(), wave.size()),
            QUENOR_OK);
  ASSERT_EQ(
      quenor_patch_add_sound_file(given.get(), "organ.osc", harmonics.data(), harmonics.size()),
      QUENOR_OK);
  // An equality alone could hold for two silent results, but a file that is not found turns the
  // status into a warning, and soundOf expects QUENOR_OK on both handles.
  EXPECT_EQ(soundOf(given.get()), expected);

  // A file that is neither given nor found: the sound is made all the same, with a warning.
  auto missing = newPatch();
  setUp(missing.get());
  // Only the harmonics are given, so the messages below come from the one missing file.
  ASSERT_EQ(
      quenor_patch_add_sound_file(missing.get(), "organ.osc", harmonics.data(), harmonics.size()),
      QUENOR_OK);
  EXPECT_FALSE(soundOf(missing.get(), QUENOR_WARNING).empty());
  const std::string messages = quenor_patch_messages(missing.get());
  EXPECT_EQ(messages.rfind("Error: Unable to load .WAV C:\\SOUNDS\\SQUARE.WAV\n", 0), 0u)
      << messages;
  // Messages count oscillators from 1, so this is record 0, the one set to the missing WAV.
  EXPECT_NE(messages.find("Warning: oscillator 1: "), std::string::npos) << messages;
  EXPECT_NE(messages.find("it plays silence\n"), std::string::npos) << messages;
}

TEST(ApiPatch, TheWaveViewsAreThoseOfTheLastRender) {
  auto p = newPatch();
  // Three values a column: lowest, highest and the middle frame's.
  uint16_t columns[3 * QUENOR_WAVE_COLUMNS];
  EXPECT_EQ(quenor_patch_wave(p.get(), 0, columns), QUENOR_E_ARGUMENT);  // nothing rendered yet
  const Bytes file = readBytes(examplePresets().front().parent_path() / "explosion.syn");
  ASSERT_EQ(quenor_patch_load(p.get(), file.data(), file.size()), QUENOR_OK);
  // At 44100 Hz, 16 bits and stereo the WAV holds the samples the views are read from, within the
  // output conversion's rounding.
  const int rate = quenor_parameter_find("word.outputRate");
  // 303 is the stored choice value for 44100 Hz, not the rate itself. Both settings come after the
  // load and before the render, as the views show the last render.
  ASSERT_EQ(quenor_patch_set(p.get(), rate, 0, 303), QUENOR_OK);
  ASSERT_EQ(quenor_patch_set(p.get(), quenor_parameter_find("word.sixteenBit"), 0, 1), QUENOR_OK);
  const Bytes wav = soundOf(p.get());
  for (int channel = 0; channel < 2; ++channel) {
    ASSERT_EQ(quenor_patch_wave(p.get(), channel, columns), QUENOR_OK);
    const auto sample = [&](std::size_t frame) {
      // 44 header bytes, 4 bytes a stereo frame and 2 a channel: frame 10 of channel 1 is at 44 +
      // 40 + 2 = 86.
      const std::size_t at = 44 + 4 * frame + 2 * static_cast<std::size_t>(channel);
      // Flipping the top bit turns the WAV's signed samples into the unsigned form of the views,
      // where silence is 32768: 0 becomes 32768 and -32768 becomes 0.
      return static_cast<uint16_t>((wav[at] | wav[at + 1] << 8) ^ 0x8000);
    };
    uint16_t highest = 0;
    for (std::size_t f = 0; 44 + 4 * f < wav.size(); ++f) highest = std::max(highest, sample(f));
    EXPECT_NEAR(columns[0], sample(0), 1);  // the trace's start
    EXPECT_EQ(columns[0], columns[1]);
    uint16_t shownHighest = 0;
    int middles = 0;  // columns whose middle frame stands above their lowest
    // Starts at 1 because column 0 holds the trace's start and has been checked above.
    for (int c = 1; c < QUENOR_WAVE_COLUMNS; ++c) {
      const uint16_t low = columns[3 * c], high = columns[3 * c + 1], mid = columns[3 * c + 2];
      EXPECT_LE(low, mid) << c;
      EXPECT_LE(mid, high) << c;
      middles += mid != low ? 1 : 0;
      shownHighest = std::max(shownHighest, high);
    }
    // One step of tolerance, as for the first sample, for the rounding of the output conversion.
    EXPECT_LE(shownHighest, highest + 1);
    EXPECT_GT(middles, QUENOR_WAVE_COLUMNS / 2) << "a column's middle is its own value";
    EXPECT_GT(shownHighest, 32768 + 8192) << "a loud sound's view is no flat line";
  }
  EXPECT_EQ(quenor_patch_wave(p.get(), 2, columns), QUENOR_E_ARGUMENT);
  EXPECT_EQ(quenor_patch_wave(p.get(), 0, nullptr), QUENOR_E_ARGUMENT);
}

TEST(ApiPatch, TheOutputSetOnAHandleIsTheOneAWholeRenderTakes) {
  struct Case {
    int rate, channels, bits, code;
  };
  // 0 takes quenor-render's default; a refused value leaves the output as it was.
  const Case cases[] = {{44100, 1, 16, QUENOR_OK},
                        {11025, 2, 8, QUENOR_OK},
                        {0, 0, 0, QUENOR_OK},
                        {22050, 1, 0, QUENOR_OK},
                        {48000, 2, 8, QUENOR_E_ARGUMENT},
                        {22050, 3, 8, QUENOR_E_ARGUMENT},
                        {22050, 2, 24, QUENOR_E_ARGUMENT},
                        {-1, 2, 8, QUENOR_E_ARGUMENT}};
  const Bytes file = readBytes(fs::path(QUENOR_SOURCE_DIR) / "presets/explosion.syn");
  for (const Case& c : cases) {
    auto p = newPatch();
    // A known output differing from the refused cases, so that one which is partly applied shows.
    // It is set before the load, so the loaded preset must not replace it either.
    ASSERT_EQ(quenor_patch_set_output(p.get(), 44100, 1, 16), QUENOR_OK);
    ASSERT_EQ(quenor_patch_load(p.get(), file.data(), file.size()), QUENOR_OK);
    EXPECT_EQ(quenor_patch_set_output(p.get(), c.rate, c.channels, c.bits), c.code) << c.rate;
    const bool set = c.code == QUENOR_OK;
    void* wav = nullptr;
    size_t size = 0;
    // A refused case is compared with the 44100 Hz, mono, 16-bit output set above. Zeros are
    // passed on as they are, so both calls must settle on the same defaults.
    ASSERT_EQ(quenor_render_preset_as(file.data(), file.size(), set ? c.rate : 44100,
                                      set ? c.channels : 1, set ? c.bits : 16, &wav, &size),
              QUENOR_OK);
    EXPECT_EQ(soundOf(p.get()), taken(wav, size))
        << c.rate << " Hz, " << c.channels << " channels, " << c.bits << " bits";
  }
  EXPECT_EQ(quenor_patch_set_output(nullptr, 0, 0, 0), QUENOR_E_ARGUMENT);
  // The library's own number against the header's, which catches tests built with a header that
  // does not belong to the library they run.
  EXPECT_EQ(quenor_interface_version(), QUENOR_INTERFACE_VERSION);
}

TEST(ApiPatch, NullHandlesAndPointersAreRefused) {
  int32_t v = 0;
  void* out = nullptr;
  size_t size = 0;
  EXPECT_EQ(quenor_patch_get(nullptr, 0, 0, &v), QUENOR_E_ARGUMENT);
  EXPECT_EQ(quenor_patch_set(nullptr, 0, 0, 0), QUENOR_E_ARGUMENT);
  EXPECT_EQ(quenor_patch_render(nullptr, &out, &size), QUENOR_E_ARGUMENT);
  EXPECT_EQ(quenor_patch_load(nullptr, "", 0), QUENOR_E_ARGUMENT);
  // An empty string and not null, so a caller can print the messages without testing the handle
  // first.
  EXPECT_STREQ(quenor_patch_messages(nullptr), "");
  auto p = newPatch();
  // Parameter 0 and record 0 exist, so the null output pointer is the sole reason for the refusal.
  EXPECT_EQ(quenor_patch_get(p.get(), 0, 0, nullptr), QUENOR_E_ARGUMENT);
  EXPECT_EQ(quenor_patch_roll(p.get(), "rain", 1), QUENOR_E_KIND);
  EXPECT_EQ(quenor_patch_add_sound_file(p.get(), nullptr, "", 0), QUENOR_E_ARGUMENT);
  // Nothing to compare: the test passes if both calls return, which lets cleanup code free what
  // was not handed out.
  quenor_patch_free(nullptr);
  quenor_free(nullptr);
}

}  // namespace
}  // namespace quenor::api_testing
