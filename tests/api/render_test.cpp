// Whole sounds through the C interface: the bytes quenor-render writes, for the example presets,
// the output options and rolls, the refused presets with their codes, and two threads at once.
#include <algorithm>
#include <thread>

#include "tests/api/api_support.h"

namespace quenor::api_testing {
namespace {

// Zero for rate, channels or bits asks for no particular value, as when quenor-render is run
// without that option. A negative result is recorded as a test failure without stopping the test,
// and the caller gets empty Bytes when no sound came back.
Bytes rendered(const Bytes& preset, int rate = 0, int channels = 0, int bits = 0,
               int* code = nullptr) {
  void* wav = nullptr;
  size_t size = 0;
  const int result =
      quenor_render_preset_as(preset.data(), preset.size(), rate, channels, bits, &wav, &size);
  if (code) *code = result;
  EXPECT_GE(result, 0) << quenor_error_text(result);
  return wav ? taken(wav, size) : Bytes();
}

TEST(ApiRender, EveryExamplePresetGivesTheBytesQuenorRenderWrites) {
  Folder folder;
  for (const fs::path& preset : examplePresets()) {
    const fs::path out = folder / (preset.stem().string() + ".wav");
    ASSERT_EQ(runRender({preset.string(), out.string()}), 0) << preset;
    const Bytes bytes = readBytes(preset);
    void* wav = nullptr;
    size_t size = 0;
    ASSERT_EQ(quenor_render_preset(bytes.data(), bytes.size(), &wav, &size), QUENOR_OK) << preset;
    // Whole files are compared, so the WAV header has to match as well as the samples.
    EXPECT_EQ(taken(wav, size), readBytes(out)) << preset;
  }
}

TEST(ApiRender, TheOutputOptionsAreQuenorRendersOptions) {
  struct Case {
    int rate, channels, bits;
  };
  const Case cases[] = {{11025, 1, 8}, {44100, 2, 16}, {22050, 1, 16}, {44100, 1, 8}};
  const fs::path preset = fs::path(QUENOR_SOURCE_DIR) / "presets/laser.syn";
  const Bytes bytes = readBytes(preset);
  Folder folder;
  for (const Case& c : cases) {
    const fs::path out = folder / "out.wav";
    // The cases share one out.wav, so after a failed run the file from the case before could be
    // compared instead; ASSERT ends the test first.
    ASSERT_EQ(runRender({"--rate", std::to_string(c.rate), "--channels", std::to_string(c.channels),
                         "--bits", std::to_string(c.bits), preset.string(), out.string()}),
              0);
    EXPECT_EQ(rendered(bytes, c.rate, c.channels, c.bits), readBytes(out))
        << c.rate << " Hz, " << c.channels << " channels, " << c.bits << " bits";
  }
}

TEST(ApiRender, RollsArePresetsQuenorRenderDraws) {
  Folder folder;
  constexpr int COUNT = 3;
  for (const char* kind : {"coin", "laser", "explosion", "jump", "powerup", "hit", "blip", "any"}) {
    const uint64_t first = 1000;
    ASSERT_EQ(runRender({"--random", kind, "--seed", std::to_string(first), "--count",
                         std::to_string(COUNT), "--out-dir", folder.path().string()}),
              0);
    // The program counts seeds up from the first: 1000 with COUNT 3 gives coin-1000, coin-1001 and
    // coin-1002, each as a .syn and a .wav.
    for (uint64_t seed = first; seed < first + COUNT; ++seed) {
      void* preset = nullptr;
      size_t size = 0;
      ASSERT_EQ(quenor_roll(kind, seed, &preset, &size), QUENOR_OK);
      const std::string name = std::string(kind) + "-" + std::to_string(seed);
      const Bytes rolled = taken(preset, size);
      EXPECT_EQ(rolled, readBytes(folder / (name + ".syn"))) << name;
      EXPECT_EQ(rendered(rolled), readBytes(folder / (name + ".wav"))) << name;
    }
  }
  // The output options judge the draws and are stored, as with --rate and the like.
  ASSERT_EQ(runRender({"--random", "jump", "--seed", "3", "--rate", "44100", "--bits", "16",
                       "--channels", "1", "--out-dir", folder.path().string()}),
            0);
  void* preset = nullptr;
  size_t size = 0;
  // The arguments go rate, channels, bits, so 44100, 1, 16 are the values given by name above.
  // Without --count, the draw for seed 3 is read back as jump-3.syn.
  ASSERT_EQ(quenor_roll_as("jump", 3, 44100, 1, 16, &preset, &size), QUENOR_OK);
  EXPECT_EQ(taken(preset, size), readBytes(folder / "jump-3.syn"));
}

TEST(ApiRender, RefusedPresetsAndArgumentsGiveTheirCodesAndNoSound) {
  const Bytes good = readBytes(fs::path(QUENOR_SOURCE_DIR) / "presets/coin.syn");
  Bytes wrongMagic = good;
  wrongMagic[0] = 'X';
  Bytes later = good;
  later[5] = 2;  // major version 2
  struct Case {
    const char* what;
    Bytes preset;
    int rate, channels, bits;
    int code;
  };
  // Each case has one fault, with zeros for the options not under test. The four-byte cut is
  // shorter than the five letters SYNTH and still counts as truncated, not as a wrong magic. The
  // 500-byte cut needs coin.syn to be at least that long, or the iterator would pass its end.
  const Case cases[] = {
      {"cut in its records", Bytes(good.begin(), good.begin() + 500), 0, 0, 0, QUENOR_E_TRUNCATED},
      {"cut in its header", Bytes(good.begin(), good.begin() + 4), 0, 0, 0, QUENOR_E_TRUNCATED},
      {"empty", Bytes(), 0, 0, 0, QUENOR_E_TRUNCATED},
      {"not SYNTH", wrongMagic, 0, 0, 0, QUENOR_E_NOT_PRESET},
      {"version 2.2", later, 0, 0, 0, QUENOR_E_LATER_VERSION},
      {"rate 48000", good, 48000, 0, 0, QUENOR_E_ARGUMENT},
      {"3 channels", good, 0, 3, 0, QUENOR_E_ARGUMENT},
      {"24 bits", good, 0, 0, 24, QUENOR_E_ARGUMENT},
  };
  for (const Case& c : cases) {
    // Starts as a non-null pointer, its own address, so the null check below shows that the
    // refused call cleared it.
    void* wav = &wav;
    size_t size = 0;
    EXPECT_EQ(quenor_render_preset_as(c.preset.data(), c.preset.size(), c.rate, c.channels, c.bits,
                                      &wav, &size),
              c.code)
        << c.what;
    EXPECT_EQ(wav, nullptr) << c.what;
    EXPECT_STRNE(quenor_error_text(c.code), "unknown result code");
  }
  void* out = nullptr;
  size_t size = 0;
  // Null data is refused even with a nonzero size, and so is a null place for the result. An
  // unknown kind and a null kind get different codes.
  EXPECT_EQ(quenor_render_preset(nullptr, 10, &out, &size), QUENOR_E_ARGUMENT);
  EXPECT_EQ(quenor_render_preset(good.data(), good.size(), nullptr, &size), QUENOR_E_ARGUMENT);
  EXPECT_EQ(quenor_roll("thunder", 1, &out, &size), QUENOR_E_KIND);
  EXPECT_EQ(quenor_roll(nullptr, 1, &out, &size), QUENOR_E_ARGUMENT);
  EXPECT_STREQ(quenor_error_text(12345), "unknown result code");
}

TEST(ApiRender, TwoThreadsRenderingAtOnceEachGetTheirOwnBytes) {
  // Noisy sounds draw from the engine's random sequence all through their render.
  std::vector<Bytes> presets;
  for (const char* name : {"explosion.syn", "hit.syn", "laser.syn", "chime.syn"})
    presets.push_back(readBytes(fs::path(QUENOR_SOURCE_DIR) / "presets" / name));
  std::vector<Bytes> alone;
  for (const Bytes& p : presets) alone.push_back(rendered(p));

  constexpr int ROUNDS = 3;
  // One list per thread, both made before the threads start, so each thread appends to its own
  // without a lock.
  std::vector<std::vector<Bytes>> together(2);
  std::vector<std::thread> threads;
  // The thread takes t by value because the loop goes on changing it. What it holds by reference
  // outlives it, thanks to the join below.
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < ROUNDS; ++round)
        for (std::size_t k = 0; k < presets.size(); ++k) {
          // Thread 1 starts one preset further on, so the two go through the sounds out of step:
          // first explosion.syn in thread 0 and hit.syn in thread 1.
          const Bytes& p = presets[(k + static_cast<std::size_t>(t)) % presets.size()];
          void* wav = nullptr;
          size_t size = 0;
          // A failed render adds nothing to the list, which the count after the join then shows.
          if (quenor_render_preset(p.data(), p.size(), &wav, &size) == QUENOR_OK)
            together[static_cast<std::size_t>(t)].push_back(taken(wav, size));
        }
    });
  for (auto& t : threads) t.join();
  for (int t = 0; t < 2; ++t) {
    // Three rounds of four presets make 12 sounds. The index below repeats the thread's shift: for
    // thread 1, sound 3 is (3 + 1) % 4 = 0, explosion.syn.
    ASSERT_EQ(together[static_cast<std::size_t>(t)].size(), ROUNDS * presets.size());
    for (std::size_t i = 0; i < together[static_cast<std::size_t>(t)].size(); ++i)
      EXPECT_EQ(together[static_cast<std::size_t>(t)][i],
                alone[(i % presets.size() + static_cast<std::size_t>(t)) % presets.size()])
          << "thread " << t << ", sound " << i;
  }
}

}  // namespace
}  // namespace quenor::api_testing
