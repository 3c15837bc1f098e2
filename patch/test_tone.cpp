/*
 * Renders a short tone from harmonic levels alone through the caller's Renderer, shows its waves,
 * then levels it on request and converts it.
 */
#include "patch/test_tone.h"

#include "base/ids.h"
#include "engine/harmonic_oscillator.h"
#include "notify/notifications.h"
#include "output/conversion.h"
#include "output/wave_columns.h"

namespace quenor {

bool makeTestSound(Renderer& renderer, const std::array<int16_t, 16>& levels, int16_t outputRate,
                   bool stereo, bool sixteenBit, Levelling* levelling) {
  WaitScope wait;
  const uint32_t capacity = renderer.frameCapacity;
  int32_t sum = 0;
  for (int16_t level : levels) sum += level;
  // Negative levels count against positive ones: 5 and -5 alone sum to 0 and are refused, before
  // the Renderer is touched.
  if (sum < 1) return false;

  renderer.clearStages();
  renderer.sources.add(
      new HarmonicOscillator(TEST_TONE_PITCH, FULL_GAIN, levels, false, false, false));
  if (renderer.frameCapacity > TEST_TONE_FRAMES) renderer.frameCapacity = TEST_TONE_FRAMES;
  renderer.render(effect::OFF);

  setStatus("Wait...");
  // Scanned before levelling and conversion, so the views show the tone as rendered.
  for (int channel = 0; channel < 2 && wavesShown(); ++channel)
    showWave(channel, scanWaveColumns(renderer.samples(), renderer.sampleCount, channel));
  const OutputFormat format = outputFormatFor(outputRate);
  if (levelling)
    levelLoudness(renderer, format.rate, format.halvings, stereo, sixteenBit, *levelling);
  convertOutput(renderer, format.rate, format.halvings, stereo, sixteenBit);

  // Undoes the cut to TEST_TONE_FRAMES, which would otherwise still limit the caller's Renderer.
  renderer.frameCapacity = capacity;
  setStatus("");
  return true;
}

}  // namespace quenor
