// Make: the Patch becomes a graph of stages on the Renderer, is rendered with its effect, boosted
// and optimised as switched, doubled for x2, faded at its end, drawn and converted.
#include <string>
#include <utility>

#include "base/arith.h"
#include "base/ids.h"
#include "base/text.h"
#include "engine/amplifier.h"
#include "engine/envelope.h"
#include "engine/filters.h"
#include "engine/harmonic_oscillator.h"
#include "engine/noise_source.h"
#include "engine/sample_oscillator.h"
#include "engine/silent_source.h"
#include "engine/table_oscillators.h"
#include "notify/notifications.h"
#include "output/boost.h"
#include "output/conversion.h"
#include "output/end_fade.h"
#include "output/stereo_effects.h"
#include "output/wave_columns.h"
#include "patch/sound_files.h"
#include "patch/synth.h"

namespace quenor {

namespace {

constexpr uint16_t AMP_LINK_DEPTH = 0x7FFF;
constexpr uint16_t AMPLIFIER_VALUE = 0xFE00;  // base and gain of the final amplifier
constexpr double LEVEL_TOTAL = 65535.0;

Envelope* buildEnvelope(const EnvelopeSettings& e) {
  uint32_t times[5];
  uint16_t levels[5];
  for (int i = 0; i < 5; ++i) {
    times[i] = static_cast<uint32_t>(static_cast<int32_t>(e.time[i]));  // widened to 32 bits
    levels[i] = static_cast<uint16_t>(static_cast<uint16_t>(e.level[i]) << 8);
  }
  return new Envelope(1, FULL_GAIN, times, levels);
}

// A source's share of 65535. A wrapped amplitude sum from a file can make the share exceed 1 or
// divide by 0: the gain is then kept to 0 ... 65535.
uint16_t sourceLevel(uint16_t amplitude, uint16_t sum) {
  const double v = (static_cast<double>(amplitude) / sum) * LEVEL_TOTAL;
  if (!(v == v)) return 0;
  return clampToU16(v);
}

}  // namespace

int16_t linkDepth(int16_t v) {
  const double scaled = v * 0.12;
  const long double depth = static_cast<long double>(scaled) * 100.0L;
  return static_cast<int16_t>(static_cast<int32_t>(depth));
}

Synth::Synth(uint8_t* buffer) : renderer(buffer, SAMPLE_BUFFER_FRAMES) {
  enterStereoEffects(renderer.effects);
}

void Synth::buildGraph() {
  Renderer& r = renderer;
  const Patch& p = patch;

  // Envelopes: Amp, then Osc and Filters unless they are "Like Amp".
  Envelope* ampEnv = buildEnvelope(p.envelopes[AMP_ENVELOPE]);
  r.modulators.add(ampEnv);
  Generator* oscEnv = ampEnv;
  if (p.envelopes[OSC_ENVELOPE].likeAmp != 1) {
    oscEnv = buildEnvelope(p.envelopes[OSC_ENVELOPE]);
    r.modulators.add(oscEnv);
  }
  Generator* filterEnv = ampEnv;
  if (p.envelopes[FILTER_ENVELOPE].likeAmp != 1) {
    filterEnv = buildEnvelope(p.envelopes[FILTER_ENVELOPE]);
    r.modulators.add(filterEnv);
  }

  const uint16_t base = basePitch(p);

  // The LFO takes its "Frq:" value as it is, without the base pitch.
  Generator* lfo = nullptr;
  const OscillatorSettings& l = p.oscillators[LFO];
  if (l.mute == 0) {
    const uint16_t rate = static_cast<uint16_t>(l.frequency);
    if (l.waveform == wave::NOISE)
      lfo = new NoiseSource(rate, FULL_GAIN, l.octaveUp != 0, l.twoOctavesUp != 0, l.detune != 0);
    else
      lfo = new LfoOscillator(rate, FULL_GAIN, l.waveform, l.pulseWidth, l.octaveUp != 0,
                              l.twoOctavesUp != 0);
    r.modulators.add(lfo);
    if (l.envDepth != 0) lfo->addInput(oscEnv, linkDepth(l.envDepth));
  }

  // Levels of the unmuted oscillators, together 65535.
  uint16_t sum = 0;
  int count = 0;
  for (int k = 0; k < 3; ++k) {
    const OscillatorSettings& o = p.oscillators[k];
    if (o.mute == 0 && o.amplitude != 0) {
      sum = static_cast<uint16_t>(sum + o.amplitude);
      ++count;
    }
  }
  if (count == 0) {
    // Nothing sounds: a silent source keeps the sources list from being empty, at full level so
    // that the mix rests where a single oscillator's does.
    r.sources.add(new SilentSource(FULL_GAIN));
  } else {
    for (int k = 0; k < 3; ++k) {
      const OscillatorSettings& o = p.oscillators[k];
      if (o.mute != 0) continue;
      const uint16_t level = sourceLevel(o.amplitude, sum);
      const uint16_t pitch = static_cast<uint16_t>(base + static_cast<uint16_t>(o.frequency));
      const bool up1 = o.octaveUp != 0, up2 = o.twoOctavesUp != 0, det = o.detune != 0;
      SourceFallback fallback{k + 1, "silence", "", ""};
      Generator* source = nullptr;
      if (o.waveform == wave::FILE) {
        const std::string path = o.path();
        SoundFileFailure failure;
        if (endsWithIgnoringCase(path, "WAV")) {
          LoadedSamples loaded = loadSamples(path, p.presetPath, soundFiles);
          failure = std::move(loaded.failure);
          source = new SampleOscillator(std::move(loaded.samples), loaded.count, loaded.rate,
                                        o.frequency, level);
        } else if (endsWithIgnoringCase(path, "OSC")) {
          source = new HarmonicOscillator(
              pitch, level, loadHarmonicLevels(path, p.presetPath, &failure, soundFiles), up1, up2,
              det);
          fallback.plays = "a sine";
        } else {
          fallback.reason = path.empty() || path == "NA"
                                ? "no sound file chosen"
                                : path + " is neither a .WAV nor an .OSC file";
        }
        if (!failure.reason.empty()) {
          fallback.path = std::move(failure.path);
          fallback.reason = std::move(failure.reason);
        }
      } else if (o.waveform == wave::NOISE) {
        source = new NoiseSource(pitch, level, up1, up2, det);
      } else if (o.waveform >= wave::PULSE && o.waveform <= wave::TRI) {
        source = new WaveOscillator(pitch, level, o.waveform, o.pulseWidth, up1, up2, det);
      } else {
        fallback.reason = "waveform code " + std::to_string(o.waveform) +
                          " is none of Pulse, Saw, Tri, Noise and File";
      }
      if (!fallback.reason.empty()) reportFallback(fallback);
      if (!source) {
        // Counted in the levels but with nothing to play: silence at its level, so the others
        // keep theirs and the mix keeps its rest; without links, as it has nothing to modulate.
        r.sources.add(new SilentSource(level));
        continue;
      }
      if (lfo && o.lfoDepth != 0) source->addInput(lfo, linkDepth(o.lfoDepth));
      if (o.envDepth != 0) source->addInput(oscEnv, linkDepth(o.envDepth));
      r.sources.add(source);
    }
  }

  // The filter, unless it is off; Post adds the smoothing filter after it.
  const FilterSettings& f = p.filter;
  if (p.filterPosition != filterpos::OFF) {
    int32_t x = f.lowHigh + 128;
    if (x == 256) x = 255;
    int32_t y = f.bandMix + 128;
    if (y == 256) y = 255;
    auto* svf = new StateVariableFilter(f.cutoff, FULL_GAIN, f.emphasis, 255 - x, y, x, f.preGain);
    r.processors.add(svf);
    if (f.envDepth != 0) svf->addInput(filterEnv, f.envDepth);
    if (lfo && f.lfoDepth != 0) svf->addInput(lfo, f.lfoDepth);
    if (p.filterPosition == filterpos::POST)
      r.processors.add(new SmoothingFilter(f.cutoff, FULL_GAIN, f.emphasis));
  }

  auto* amplifier = new Amplifier(AMPLIFIER_VALUE, AMPLIFIER_VALUE);
  amplifier->base = 0;
  amplifier->addInput(ampEnv, AMP_LINK_DEPTH);
  r.processors.add(amplifier);

  if (ampEnv->lengthFrames < r.frameCapacity) r.frameCapacity = ampEnv->lengthFrames;
}

bool Synth::make() {
  WaitScope wait;

  const uint32_t capacity = renderer.frameCapacity;
  renderer.clearStages();
  buildGraph();
  renderer.render(patch.effect);

  if (patch.boostAmp) boostOutput(renderer);
  if (patch.optimiseAmp) optimizeAmplitude(renderer);
  setStatus("Wait...");
  const bool at44100 = patch.outputRate == rate::HZ_44100;
  if (patch.lengthX2 && at44100) doubleLength(renderer);
  applyEndFade(renderer);

  for (int channel = 0; channel < 2 && wavesShown(); ++channel)
    showWave(channel, scanWaveColumns(renderer.samples(), renderer.sampleCount, channel));

  OutputFormat format = outputFormatFor(patch.outputRate);
  if (patch.lengthX2 && !at44100) format.halvings >>= 1;
  if (levelling)
    levelLoudness(renderer, format.rate, format.halvings, patch.stereo != 0, patch.sixteenBit == 1,
                  *levelling);
  convertOutput(renderer, format.rate, format.halvings, patch.stereo != 0, patch.sixteenBit == 1);

  renderer.frameCapacity = capacity;
  setStatus("");
  soundMade = true;
  patch.changedSinceMake = 0;
  return true;
}

}  // namespace quenor
