// A memory soak: 10,000 Makes of random Patches in one process, on one Synth.
//
// Values that a preset file holds are not limited to the control ranges, so every field is
// drawn over its full 16-bit range half of the time; the other half falls inside the control's
// range (or on one of its radio ids or switch states), so that the graph takes every shape:
// oscillators muted and not, every waveform, WAV and .OSC sources that load, that fall back to
// the preset's folder and that are missing, every filter position and effect, Boost, Opt Amp
// and x2. The render is capped through frameCapacity, which Make takes as its capacity and gives
// back at its end: every code path runs, at a fraction of the cost of full-length sounds.
//
// The resident size after 10,000 Makes may exceed that after 1,000 by at most 4 MiB (the first
// thousand build the shared tables and warm the allocator): anything a Make kept would grow
// steadily. In the sanitizer configuration LeakSanitizer checks at exit that nothing was lost.
#include <gtest/gtest.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <malloc.h>
#endif

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>

#include "base/byte_io.h"
#include "base/ids.h"
#include "notify/notifications.h"
#include "patch/synth.h"
#include "soundfiles/oscillator_file.h"
#include "tests/support/temp_dir.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUENOR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENOR_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef QUENOR_ADDRESS_SANITIZER
extern "C" void __sanitizer_purge_allocator();
#endif

namespace quenor {
namespace {

constexpr int MAKES = 10000;
constexpr int BASELINE_MAKES = 1000;
constexpr uint32_t RENDER_FRAMES = 1024;
constexpr long GROWTH_LIMIT_BYTES = 4L << 20;

// AddressSanitizer holds freed blocks back (up to 256 MiB) to catch their later use, taking
// fresh pages meanwhile: the resident size would grow for that alone. Emptying the quarantine
// every 100 Makes keeps it small while each Make's own blocks are still watched.
constexpr int QUARANTINE_MAKES = 100;
void emptyQuarantine() {
#ifdef QUENOR_ADDRESS_SANITIZER
  __sanitizer_purge_allocator();
#endif
}

// Resident size of this process in bytes, from /proc/self/statm (pages).
long residentBytes() {
#ifdef __EMSCRIPTEN__
  // Under node /proc/self/statm is node's own, its garbage-collected heap included, and its pages
  // would be counted at the module's 64 KiB into a 32-bit long: the module's memory is the heap
  // its allocator holds in use.
  return static_cast<long>(::mallinfo().uordblks);
#else
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
#endif
}

// Counts the boxes and answers them as a user would (OK, or No to a question), keeping nothing.
class CountingSink : public NotificationSink {
 public:
  CountingSink() { previous_ = installSink(this); }
  ~CountingSink() override { installSink(previous_); }
  int messageBox(const std::string& caption, const std::string& text, unsigned flags,
                 const void* owner) override {
    ++boxes;
    return NotificationSink::messageBox(caption, text, flags, owner);
  }
  long boxes = 0;

 private:
  NotificationSink* previous_;
};

class PatchDice {
 public:
  explicit PatchDice(const std::string& folder) : folder_(folder) {}

  // Half the time any 16-bit value, otherwise one in lo ... hi.
  int16_t inRange(int lo, int hi) {
    if (coin()) return any();
    return static_cast<int16_t>(std::uniform_int_distribution<int>(lo, hi)(rng_));
  }
  // Half the time any 16-bit value, otherwise one of the listed ones.
  int16_t oneOf(std::initializer_list<int> values) {
    if (coin()) return any();
    const auto i = std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(rng_);
    return static_cast<int16_t>(values.begin()[i]);
  }

  Patch patch() {
    Patch p;
    for (OscillatorSettings& o : p.oscillators) {
      o.lfoDepth = inRange(-500, 500);
      o.pulseWidth = inRange(1, 99);
      o.frequency = inRange(-2400, 2400);
      o.amplitude = static_cast<uint16_t>(inRange(0, 255));
      o.envDepth = inRange(-500, 500);
      o.mute = oneOf({0, 1});
      o.octaveUp = oneOf({0, 1});
      o.twoOctavesUp = oneOf({0, 1});
      o.detune = oneOf({0, 1});
      o.waveform = oneOf({0, 1, 2, 3, 4});
      setPath(o);
    }
    for (EnvelopeSettings& e : p.envelopes) {
      for (int16_t& t : e.time) t = inRange(0, 2000);
      for (int16_t& l : e.level) l = inRange(0, 255);
      e.likeAmp = oneOf({0, 1});
    }
    FilterSettings& f = p.filter;
    f.cutoff = inRange(0, 255);
    f.envDepth = inRange(-127, 127);
    f.emphasis = inRange(0, 256);
    f.lowHigh = inRange(-128, 128);
    f.bandMix = inRange(-128, 128);
    f.lfoDepth = inRange(-127, 127);
    f.preGain = inRange(0, 255);
    p.baseNote = inRange(0, 96);
    p.outputRate = oneOf({rate::HZ_11025, rate::HZ_22050, rate::HZ_44100});
    p.stereo = oneOf({0, 1});
    p.sixteenBit = oneOf({0, 1});
    p.filterPosition = oneOf({filterpos::OFF, filterpos::NORMAL, filterpos::POST});
    p.reserved = any();
    p.effect = oneOf({effect::OFF, effect::PAN, effect::WIDE, effect::CHORUS, effect::DELAY,
                      effect::FLANGE, effect::ECHO});
    p.boostAmp = oneOf({0, 1});
    p.lengthX2 = oneOf({0, 1});
    p.optimiseAmp = oneOf({0, 1});
    return p;
  }

 private:
  bool coin() { return (rng_() & 1) != 0; }
  int16_t any() { return static_cast<int16_t>(rng_() & 0xFFFF); }

  // "NA", files that load (by their full path, or by name from the preset's folder), files that
  // are missing, or 200 random bytes.
  void setPath(OscillatorSettings& o) {
    switch (rng_() % 8) {
      case 0:
        o.setPath(folder_ + "/tone.wav");
        break;
      case 1:
        o.setPath("C:\\SOUNDS\\TONE.WAV");
        break;
      case 2:
        o.setPath(folder_ + "/organ.osc");
        break;
      case 3:
        o.setPath("ORGAN.OSC");
        break;
      case 4:
        o.setPath(rng_() & 1 ? "MISSING.WAV" : "missing.osc");
        break;
      case 5:
        for (char& c : o.filePath) c = static_cast<char>(rng_());
        o.filePath[FILE_PATH_BYTES - 1] = '\0';
        break;
      default:
        o.setPath("NA");
        break;
    }
  }

  std::mt19937 rng_{20240611};
  std::string folder_;
};

void writeSoundFiles(const std::string& folder) {
  std::vector<uint8_t> wav;
  ByteWriter w(wav);
  w.text("RIFF");
  w.u32(36 + 64);
  w.text("WAVEfmt ");
  w.u32(16);
  for (uint16_t v : {1, 1}) w.u16(v);
  w.u32(22050);
  w.u32(44100);
  for (uint16_t v : {2, 16}) w.u16(v);
  w.text("data");
  w.u32(64);
  for (int i = 0; i < 32; ++i) w.s16(static_cast<int16_t>(i * 2000 - 32000));
  std::ofstream(folder + "/tone.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  int error = 0;
  writeOscillatorFile(folder + "/organ.osc", {60, 0, 30, 0, 15}, error);
}

TEST(MakeSoak, TenThousandRandomPatchesKeepNoMemory) {
  testing::TempDir dir;
  const std::string folder = dir.path().string();
  writeSoundFiles(folder);
  CountingSink sink;
  auto buffer = std::make_unique<SampleBuffer>();
  Synth synth(buffer->bytes());
  PatchDice dice(folder);

  long baseline = 0;
  for (int i = 1; i <= MAKES; ++i) {
    synth.patch = dice.patch();
    synth.patch.presetPath = folder + "/soak.syn";
    synth.renderer.frameCapacity = RENDER_FRAMES;
    ASSERT_TRUE(synth.make());
    ASSERT_EQ(synth.renderer.frameCapacity, RENDER_FRAMES) << "Make " << i;
    ASSERT_LE(synth.renderer.imageSize(), SAMPLE_BUFFER_BYTES) << "Make " << i;
    if (i % QUARANTINE_MAKES == 0) emptyQuarantine();
    if (i == BASELINE_MAKES) baseline = residentBytes();
  }
  const long final = residentBytes();
  std::printf("resident after %d Makes: %ld KiB, after %d: %ld KiB (%+ld KiB); %ld boxes\n",
              BASELINE_MAKES, baseline / 1024, MAKES, final / 1024, (final - baseline) / 1024,
              sink.boxes);
  RecordProperty("resident_kib_after_1000", static_cast<int>(baseline / 1024));
  RecordProperty("resident_kib_after_10000", static_cast<int>(final / 1024));
  EXPECT_LE(final - baseline, GROWTH_LIMIT_BYTES);
  EXPECT_GT(sink.boxes, 0) << "the missing files were reported";
  EXPECT_EQ(waitDepth(), 0);
}

}  // namespace
}  // namespace quenor
