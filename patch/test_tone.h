// The custom oscillator designer's test tone: one second of a HarmonicOscillator at pitch 6000
// (C3) from sixteen harmonic levels, rendered with no envelope, filter or amplifier and the
// effect "Off", then converted to the output format.
#pragma once

#include <array>
#include <cstdint>

#include "engine/renderer.h"
#include "output/loudness.h"

namespace quenor {

constexpr uint16_t TEST_TONE_PITCH = 6000;
constexpr uint32_t TEST_TONE_FRAMES = 44100;

// Replaces the Renderer's graph with the test oscillator and renders the tone. Returns false and
// changes nothing when the levels add up to less than 1. outputRate: 301, 302 or 303. With
// levelling, the tone is scaled to its loudness target before the output conversion, as Make
// does.
bool makeTestSound(Renderer& renderer, const std::array<int16_t, 16>& levels, int16_t outputRate,
                   bool stereo, bool sixteenBit, Levelling* levelling = nullptr);

}  // namespace quenor
