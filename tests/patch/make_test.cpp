#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ids.h"
#include "engine/amplifier.h"
#include "engine/envelope.h"
#include "engine/filters.h"
#include "engine/noise_source.h"
#include "engine/silent_source.h"
#include "engine/table_oscillators.h"
#include "output/end_fade.h"
#include "patch/synth.h"
#include "soundfiles/oscillator_file.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wave_bytes.h"
#include "tests/support/wave_columns.h"

namespace quenor {
namespace {

class MakeTest : public ::testing::Test {
 protected:
  testing::RecordingSink sink;
  std::unique_ptr<SampleBuffer> buffer = std::make_unique<SampleBuffer>();
  Synth synth{buffer->bytes()};
  Patch& patch = synth.patch;
  Renderer& r = synth.renderer;

  void make() { ASSERT_TRUE(synth.make()); }
  static std::vector<Generator*> sourcesOf(const Generator* g) {
    std::vector<Generator*> out;
    for (const ModLink* link : g->inputs) out.push_back(link->source);
    return out;
  }
  static std::vector<int16_t> depthsOf(const Generator* g) {
    std::vector<int16_t> out;
    for (const ModLink* link : g->inputs) out.push_back(link->depth);
    return out;
  }
};

TEST(LinkDepth, SecondProductHasA64BitMantissa) {
  const std::pair<int16_t, int16_t> rows[] = {{1, 11},       {2, 23},     {25, 300},   {100, 1200},
                                              {120, 1439},   {499, 5987}, {500, 6000}, {-1, -11},
                                              {-500, -6000}, {0, 0}};
  for (auto [v, depth] : rows) EXPECT_EQ(linkDepth(v), depth) << v;
}

TEST_F(MakeTest, DefaultPatchGraphLengthAndState) {
  patch.changedSinceMake = 1;
  make();
  ASSERT_EQ(r.modulators.count(), 2);  // Amp envelope and LFO; Osc and Filters are "Like Amp"
  auto* ampEnv = dynamic_cast<Envelope*>(r.modulators[0]);
  ASSERT_NE(ampEnv, nullptr);
  EXPECT_EQ(ampEnv->lengthFrames, 17648u);
  EXPECT_NE(dynamic_cast<LfoOscillator*>(r.modulators[1]), nullptr);

  ASSERT_EQ(r.sources.count(), 1);
  auto* osc = dynamic_cast<WaveOscillator*>(r.sources[0]);
  ASSERT_NE(osc, nullptr);
  EXPECT_EQ(osc->gain, 65535);
  EXPECT_EQ(osc->base, 7200);  // C4
  EXPECT_TRUE(osc->inputs.empty());

  ASSERT_EQ(r.processors.count(), 2);
  auto* svf = dynamic_cast<StateVariableFilter*>(r.processors[0]);
  ASSERT_NE(svf, nullptr);
  EXPECT_EQ(sourcesOf(svf), std::vector<Generator*>{ampEnv});
  EXPECT_EQ(depthsOf(svf), std::vector<int16_t>{64});
  auto* amplifier = dynamic_cast<Amplifier*>(r.processors[1]);
  ASSERT_NE(amplifier, nullptr);
  EXPECT_EQ(amplifier->base, 0);
  EXPECT_EQ(amplifier->gain, 0xFE00);
  EXPECT_EQ(depthsOf(amplifier), std::vector<int16_t>{0x7FFF});

  // 22050 Hz stereo 8 bit: one halving of 17648 frames.
  EXPECT_EQ(r.waveFormat.nSamplesPerSec, 22050u);
  EXPECT_EQ(r.waveFormat.nChannels, 2);
  EXPECT_EQ(r.waveFormat.wBitsPerSample, 8);
  EXPECT_EQ(r.dataBytes(), 17648u);
  EXPECT_EQ(r.frameCapacity, SAMPLE_BUFFER_FRAMES);
  EXPECT_TRUE(synth.soundMade);
  EXPECT_EQ(patch.changedSinceMake, 0);
  EXPECT_EQ(sink.waves[0].size(), 1u);
  EXPECT_EQ(sink.waves[1].size(), 1u);
  EXPECT_EQ(waitDepth(), 0);
  EXPECT_EQ(statusText(), "");
}

TEST_F(MakeTest, LevelsAreSharesOf65535AndAZeroAmplitudeSourceIsStillBuilt) {
  for (int k = 0; k < 3; ++k) patch.oscillators[k].mute = 0;
  patch.oscillators[2].amplitude = 0;
  patch.oscillators[2].lfoDepth = 1;
  make();
  ASSERT_EQ(r.sources.count(), 3);
  EXPECT_EQ(r.sources[0]->gain, 32767);
  EXPECT_EQ(r.sources[1]->gain, 32767);
  EXPECT_EQ(r.sources[2]->gain, 0);
  EXPECT_EQ(depthsOf(r.sources[2]), std::vector<int16_t>{11});

  patch.oscillators[0].amplitude = 128;
  patch.oscillators[1].amplitude = 255;
  make();
  EXPECT_EQ(r.sources[0]->gain, 21902);
  EXPECT_EQ(r.sources[1]->gain, 43632);
}

TEST_F(MakeTest, LikeAmpSharesTheAmpEnvelopeAndOwnRecordsAreBuilt) {
  patch.oscillators[0].envDepth = 100;
  patch.oscillators[LFO].envDepth = -1;
  make();
  Generator* ampEnv = r.modulators[0];
  EXPECT_EQ(sourcesOf(r.sources[0]), std::vector<Generator*>{ampEnv});
  EXPECT_EQ(depthsOf(r.sources[0]), std::vector<int16_t>{1200});
  EXPECT_EQ(sourcesOf(r.modulators[1]), std::vector<Generator*>{ampEnv});
  EXPECT_EQ(depthsOf(r.modulators[1]), std::vector<int16_t>{-11});

  patch.envelopes[OSC_ENVELOPE].likeAmp = 0;
  patch.envelopes[FILTER_ENVELOPE].likeAmp = 0;
  make();
  ASSERT_EQ(r.modulators.count(), 4);  // Amp, Osc, Filters, LFO
  Generator* oscEnv = r.modulators[1];
  Generator* filterEnv = r.modulators[2];
  EXPECT_NE(dynamic_cast<Envelope*>(oscEnv), nullptr);
  EXPECT_NE(dynamic_cast<Envelope*>(filterEnv), nullptr);
  EXPECT_EQ(sourcesOf(r.sources[0]), std::vector<Generator*>{oscEnv});
  EXPECT_EQ(sourcesOf(r.processors[0]), std::vector<Generator*>{filterEnv});
}

TEST_F(MakeTest, MutedLfoLinksNothing) {
  patch.oscillators[0].lfoDepth = 200;
  patch.filter.lfoDepth = 100;
  make();
  Generator* lfo = r.modulators[1];
  EXPECT_EQ(sourcesOf(r.sources[0]), std::vector<Generator*>{lfo});
  EXPECT_EQ(depthsOf(r.sources[0]), std::vector<int16_t>{linkDepth(200)});
  EXPECT_EQ(depthsOf(r.processors[0]), (std::vector<int16_t>{64, 100}));

  patch.oscillators[LFO].mute = 1;
  make();
  EXPECT_EQ(r.modulators.count(), 1);
  EXPECT_TRUE(r.sources[0]->inputs.empty());
  EXPECT_EQ(depthsOf(r.processors[0]), std::vector<int16_t>{64});
}

TEST_F(MakeTest, NoiseLfoTakesTheRateUndoubled) {
  patch.oscillators[LFO].waveform = wave::NOISE;
  patch.oscillators[LFO].frequency = 2400;
  make();
  auto* noise = dynamic_cast<NoiseSource*>(r.modulators[1]);
  ASSERT_NE(noise, nullptr);
  EXPECT_EQ(noise->base, 2400);
}

// Every way of having nothing to play is silence: the source is a SilentSource (or a table of
// silence), and the sound is to the byte that of the same patch with an oscillator playing an
// empty WAV file in its place, the engine's plain silent source.
class NoSoundTest : public MakeTest {
 protected:
  testing::TempDir folder;
  const std::string emptyWave = folder.write("empty.wav", testing::waveBytes(testing::WaveSpec{}));

  std::vector<uint8_t> image() const {
    return std::vector<uint8_t>(r.imageBase, r.imageBase + r.imageSize());
  }
  void playEmptyWave(int k) {
    patch.oscillators[k].mute = 0;
    patch.oscillators[k].waveform = wave::FILE;
    patch.oscillators[k].setPath(emptyWave);
  }
};

TEST_F(NoSoundTest, EveryNoSoundIsSilence) {
  HarmonicLevels zero{};
  const std::string zeroOsc = folder.write("zero.osc", encodeOscillatorFile(zero));
  struct Case {
    const char* what;
    std::function<void(Patch&)> setUp;
    int silent;                   // the oscillator (0 ... 2) that has nothing to play
    std::vector<uint16_t> gains;  // of the sources, in order
    bool silentSourceClass;       // the silent one is a SilentSource (else a silent table)
    std::string fallback;         // the reported reason, empty for none
  };
  const auto withSaw2 = [](Patch& p) { p.oscillators[1].mute = 0; };
  const Case cases[] = {
      {"all muted", [](Patch& p) { p.oscillators[0].mute = 1; }, 0, {65535}, true, ""},
      {"unmuted at amplitude 0",
       [](Patch& p) { p.oscillators[0].amplitude = 0; },
       0,
       {65535},
       true,
       ""},
      {"File NA",
       [&](Patch& p) {
         withSaw2(p);
         p.oscillators[0].waveform = wave::FILE;
         p.oscillators[0].lfoDepth = 200;
       },
       0,
       {32767, 32767},
       true,
       "no sound file chosen"},
      {"File with an empty name",
       [&](Patch& p) {
         withSaw2(p);
         p.oscillators[0].waveform = wave::FILE;
         p.oscillators[0].setPath("");
       },
       0,
       {32767, 32767},
       true,
       "no sound file chosen"},
      {"File X.SYN",
       [&](Patch& p) {
         withSaw2(p);
         p.oscillators[0].waveform = wave::FILE;
         p.oscillators[0].setPath("X.SYN");
         p.oscillators[0].envDepth = 100;
       },
       0,
       {32767, 32767},
       true,
       "X.SYN is neither a .WAV nor an .OSC file"},
      {"File AV (two letters)",
       [&](Patch& p) {
         withSaw2(p);
         p.oscillators[0].waveform = wave::FILE;
         p.oscillators[0].setPath("AV");
       },
       0,
       {32767, 32767},
       true,
       "AV is neither a .WAV nor an .OSC file"},
      {"waveform code 7 beside two others",
       [&](Patch& p) {
         for (OscillatorSettings& o : p.oscillators) o.mute = 0;
         p.oscillators[LFO].mute = 0;
         p.oscillators[1].waveform = 7;
         p.oscillators[1].lfoDepth = 300;
       },
       1,
       {21845, 21845, 21845},
       true,
       "waveform code 7 is none of Pulse, Saw, Tri, Noise and File"},
      {"waveform code -1",
       [&](Patch& p) {
         withSaw2(p);
         p.oscillators[0].waveform = -1;
       },
       0,
       {32767, 32767},
       true,
       "waveform code -1 is none of Pulse, Saw, Tri, Noise and File"},
      {"an .OSC design of sixteen 0 levels",
       [&](Patch& p) {
         withSaw2(p);
         p.oscillators[0].waveform = wave::FILE;
         p.oscillators[0].setPath(zeroOsc);
         p.oscillators[0].octaveUp = 1;
       },
       0,
       {32767, 32767},
       false,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int16_t bits : {int16_t{0}, int16_t{1}}) {
      patch = Patch();
      patch.sixteenBit = bits;
      c.setUp(patch);
      sink.fallbacks.clear();
      make();
      ASSERT_EQ(r.sources.count(), static_cast<int16_t>(c.gains.size()));
      const int at = c.gains.size() == 1 ? 0 : c.silent;
      for (int16_t j = 0; j < r.sources.count(); ++j) EXPECT_EQ(r.sources[j]->gain, c.gains[j]);
      if (c.silentSourceClass) {
        EXPECT_NE(dynamic_cast<SilentSource*>(r.sources[at]), nullptr);
        EXPECT_TRUE(r.sources[at]->inputs.empty());
      }
      if (c.fallback.empty()) {
        EXPECT_TRUE(sink.fallbacks.empty());
      } else {
        ASSERT_EQ(sink.fallbacks.size(), 1u);
        EXPECT_EQ(sink.fallbacks[0].oscillator, c.silent + 1);
        EXPECT_EQ(sink.fallbacks[0].plays, "silence");
        EXPECT_EQ(sink.fallbacks[0].reason, c.fallback);
        EXPECT_EQ(sink.fallbacks[0].path, "");
      }
      const std::vector<uint8_t> made = image();

      // The reference: the same patch with an empty WAV file played in the silent one's place.
      patch = Patch();
      patch.sixteenBit = bits;
      c.setUp(patch);
      if (c.gains.size() == 1) patch.oscillators[c.silent].amplitude = 255;
      playEmptyWave(c.silent);
      make();
      EXPECT_EQ(made, image()) << "16 bit: " << bits;
    }
  }
  EXPECT_TRUE(sink.boxes.empty());
}

TEST_F(NoSoundTest, AllMutedIsFlatWhereItWasAFullScalePulse) {
  // The Amp envelope shaped the placeholder's most negative value into a one-sided pulse; the
  // silent source gives the rest of any sound: every 16-bit mono sample 255 or 256 under zero
  // after the final amplifier's gain, and +1 at the faded end.
  patch.sixteenBit = 1;
  patch.stereo = 0;
  patch.optimiseAmp = 0;
  for (int k = 0; k < 3; ++k) patch.oscillators[k].mute = 1;
  make();
  const auto* s = reinterpret_cast<const int16_t*>(r.sampleData);
  const uint32_t n = r.dataBytes() / 2;
  ASSERT_GT(n, 1000u);
  for (uint32_t i = 0; i + 40 < n; ++i) ASSERT_LE(std::abs(s[i]), 256) << i;
}

TEST_F(NoSoundTest, AnUnusableWaveFileIsReportedWithThePathTriedLastAndTheReason) {
  patch.oscillators[0].waveform = wave::FILE;
  patch.oscillators[0].setPath("C:\\SOUNDS\\GOOD.WAV");
  patch.presetPath = folder.file("x.syn");
  make();
  EXPECT_EQ(sink.boxLines(),
            std::vector<std::string>{"Error|Unable to load .WAV C:\\SOUNDS\\GOOD.WAV"});
  ASSERT_EQ(sink.fallbacks.size(), 1u);
  EXPECT_EQ(sink.fallbacks[0].oscillator, 1);
  EXPECT_EQ(sink.fallbacks[0].path, folder.file("GOOD.WAV"));
  EXPECT_EQ(sink.fallbacks[0].reason, "No such file or directory");
  EXPECT_EQ(sink.fallbacks[0].plays, "silence");
}

TEST_F(NoSoundTest, AnUnknownEffectIdIsOff) {
  // Whatever the buffer held before (a Pan sound here), an id without a routine gives the sound
  // of "Off".
  for (int16_t id : {int16_t{3099}, int16_t{0}, int16_t{-3097}}) {
    patch = Patch();
    patch.effect = effect::OFF;
    make();
    const std::vector<uint8_t> off = image();
    patch.effect = effect::PAN;
    make();
    patch.effect = id;
    make();
    EXPECT_EQ(image(), off) << id;
  }
}

// A full-positive sample (65535: Flange gives it when its result is exactly 32767.0) becomes
// 32767 in 16-bit output, not -32768 (a full-scale click). The effect routine entered here
// writes it into every frame, so that the Make's own passes bring it to the conversion.
TEST_F(MakeTest, AFullPositiveSampleStaysAtTheTopIn16BitOutput) {
  r.effects.enter(3099, [](Renderer& rr, uint32_t, int16_t, int16_t) {
    uint16_t* s = rr.samples();
    for (uint32_t i = 0; i < rr.sampleCount; ++i) s[i] = 65535;
  });
  patch.effect = 3099;
  patch.sixteenBit = 1;
  patch.outputRate = rate::HZ_44100;
  patch.optimiseAmp = 0;
  make();
  const auto* s = reinterpret_cast<const int16_t*>(r.sampleData);
  const uint32_t n = r.dataBytes() / 2;
  ASSERT_GT(n, 100u);
  for (uint32_t i = 0; i + 2 * 18 < n; ++i) ASSERT_EQ(s[i], 32767) << i;  // before the end fade
}

TEST_F(MakeTest, FilterPositions) {
  struct Row {
    int16_t position;
    int processors;
  };
  for (Row row : {Row{filterpos::OFF, 1}, Row{filterpos::NORMAL, 2}, Row{filterpos::POST, 3}}) {
    patch.filterPosition = row.position;
    make();
    ASSERT_EQ(r.processors.count(), row.processors);
    EXPECT_NE(dynamic_cast<Amplifier*>(r.processors[row.processors - 1]), nullptr);
    if (row.processors == 3) {
      EXPECT_NE(dynamic_cast<SmoothingFilter*>(r.processors[1]), nullptr);
    }
  }
}

TEST_F(MakeTest, FilterMixAtTheTopOfBothSliders) {
  patch.filter.lowHigh = 128;
  patch.filter.bandMix = 128;
  make();
  auto* svf = dynamic_cast<StateVariableFilter*>(r.processors[0]);
  ASSERT_NE(svf, nullptr);
  // low 0, band 255, high 255: the band weight is 1 and leaves nothing to the others.
  EXPECT_EQ(svf->bandWeight(), 1.0);
  EXPECT_EQ(svf->lowWeight(), 0.0);
  EXPECT_EQ(svf->highWeight(), 0.0);
}

// lowHigh 128 would give the low output a weight of -1 and the high one 256: the top of the
// slider is kept to 255, as 127 gives.
TEST_F(MakeTest, FilterMixWeightsFromTheSliders) {
  struct Row {
    int16_t lowHigh, bandMix;
    double low, band, high;
  };
  const Row rows[] = {
      {128, -128, 0.0, 0.0, 1.0},  {127, -128, 0.0, 0.0, 1.0},
      {-128, -128, 1.0, 0.0, 0.0}, {0, -128, 127 / 255.0, 0.0, 128 / 255.0},
      {-128, 128, 0.0, 1.0, 0.0},
  };
  for (const Row& row : rows) {
    patch.filter.lowHigh = row.lowHigh;
    patch.filter.bandMix = row.bandMix;
    make();
    auto* svf = dynamic_cast<StateVariableFilter*>(r.processors[0]);
    ASSERT_NE(svf, nullptr);
    EXPECT_EQ(svf->lowWeight(), row.low) << row.lowHigh << " " << row.bandMix;
    EXPECT_EQ(svf->bandWeight(), row.band) << row.lowHigh << " " << row.bandMix;
    EXPECT_EQ(svf->highWeight(), row.high) << row.lowHigh << " " << row.bandMix;
  }
}

// The wave views show the finished 44.1 kHz sound after the end fade and before the conversion:
// at 44100 Hz, 16-bit stereo the conversion only takes 32767 from each value, so the sound the
// views were drawn from can be read back from the buffer.
TEST_F(MakeTest, WaveViewsShowBothChannelsOfTheFadedSound) {
  patch.envelopes[AMP_ENVELOPE].time = {0, 94, 0, 0, 0};  // 4145 frames: a length of 4160
  patch.oscillators[0].waveform = wave::NOISE;
  patch.effect = effect::PAN;  // the right channel differs from the left
  patch.outputRate = rate::HZ_44100;
  patch.sixteenBit = 1;
  make();
  ASSERT_EQ(r.dataBytes(), 4u * 4160);
  std::vector<uint16_t> sound(r.samples(), r.samples() + 2 * 4160);
  for (uint16_t& v : sound) v = static_cast<uint16_t>(v + 32767u);
  ASSERT_EQ(sink.waves[0].size(), 1u);
  ASSERT_EQ(sink.waves[1].size(), 1u);
  for (int channel : {0, 1}) {
    const std::vector<WaveColumn> expected = testing::referenceColumns(sound, channel);
    const std::vector<WaveColumn>& shown = sink.waves[channel][0];
    ASSERT_EQ(shown.size(), 416u);
    for (int x = 0; x < 416; ++x) ASSERT_TRUE(shown[x] == expected[x]) << channel << " " << x;
  }
  EXPECT_FALSE(sink.waves[0][0][100] == sink.waves[1][0][100]);
}

// A sink without wave views gets no columns; the sound and every other notification stay as
// they are for one that draws them.
TEST_F(MakeTest, SinkWithoutWaveViewsGetsTheSameSoundAndNoColumns) {
  patch.oscillators[0].waveform = wave::NOISE;
  patch.effect = effect::PAN;
  make();
  const std::vector<uint8_t> drawn(r.imageBase, r.imageBase + r.imageSize());
  std::vector<std::string> otherEvents;
  for (const std::string& e : sink.events)
    if (e.rfind("wave:", 0) != 0) otherEvents.push_back(e);
  ASSERT_EQ(otherEvents.size() + 2, sink.events.size());
  sink.events.clear();
  sink.wavesWanted = false;
  make();
  EXPECT_EQ(std::vector<uint8_t>(r.imageBase, r.imageBase + r.imageSize()), drawn);
  EXPECT_EQ(sink.events, otherEvents);
  EXPECT_EQ(sink.waves[0].size(), 1u);
  EXPECT_EQ(sink.waves[1].size(), 1u);
}

TEST_F(MakeTest, LongAmpEnvelopeIsCutWithOneWarning) {
  patch.envelopes[AMP_ENVELOPE].time = {2000, 2000, 2000, 2000, 2000};
  patch.envelopes[AMP_ENVELOPE].level = {255, 255, 255, 255, 255};
  patch.outputRate = rate::HZ_44100;
  patch.sixteenBit = 1;
  patch.lengthX2 = 1;
  make();
  // 441008 frames fit the buffer twice over.
  EXPECT_TRUE(sink.boxes.empty());
  EXPECT_EQ(r.dataBytes(), 4u * (2 * 441008 - 2));

  // Stages of 20 s come only from files: the render is cut, and x2 of it does not fit.
  patch.envelopes[AMP_ENVELOPE].time = {20000, 20000, 20000, 20000, 20000};
  make();
  EXPECT_EQ(sink.boxLines(),
            (std::vector<std::string>{"Warning|Length truncated!",
                                      "Error|Buffer notSample too long to double"}));
  EXPECT_EQ(r.dataBytes(), 4u * MAX_RENDER_FRAMES);
  EXPECT_EQ(r.frameCapacity, SAMPLE_BUFFER_FRAMES);
}

TEST_F(MakeTest, LengthX2AtEachRate) {
  patch.lengthX2 = 1;
  patch.sixteenBit = 1;
  struct Row {
    int16_t rate;
    uint32_t hz, frames;
  };
  // 17648 rendered frames: doubled at 44100, kept at 22050, halved once at 11025.
  for (Row row : {Row{rate::HZ_44100, 44100, 2 * 17648 - 2}, Row{rate::HZ_22050, 22050, 17648},
                  Row{rate::HZ_11025, 11025, 17648 / 2}}) {
    patch.outputRate = row.rate;
    make();
    EXPECT_EQ(r.waveFormat.nSamplesPerSec, row.hz);
    EXPECT_EQ(r.dataBytes(), 4 * row.frames) << row.hz;
  }
}

TEST(EndFade, NineteenFramesStayTwentyFade) {
  auto buffer = std::make_unique<SampleBuffer>();
  Renderer r(buffer->bytes(), SAMPLE_BUFFER_FRAMES);
  for (uint32_t frames : {19u, 20u}) {
    r.sampleCount = 2 * frames;
    r.writeWaveHeader(44100, 2, 16);
    for (uint32_t i = 0; i < 2 * frames; ++i) r.samples()[i] = 65535;
    applyEndFade(r);
    if (frames == 19) {
      for (uint32_t i = 0; i < 38; ++i) EXPECT_EQ(r.samples()[i], 65535);
      continue;
    }
    EXPECT_EQ(r.samples()[0], 65535);
    EXPECT_EQ(r.samples()[3], 65535);
    // Frame 2 is the 18th from the end: gain 17/36.
    EXPECT_EQ(r.samples()[4], static_cast<uint16_t>(32767.0 * (17.0 / 36) + 32768));
    EXPECT_EQ(r.samples()[38], 32768);
    EXPECT_EQ(r.samples()[39], 32768);
  }
}

TEST_F(MakeTest, MakingTwiceGivesIdenticalBytes) {
  patch.oscillators[0].waveform = wave::NOISE;
  patch.effect = effect::FLANGE;
  make();
  const std::vector<uint8_t> first(r.imageBase, r.imageBase + r.imageSize());
  make();
  const std::vector<uint8_t> second(r.imageBase, r.imageBase + r.imageSize());
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace quenor
