// libFuzzer target: a whole Make of an arbitrary Patch. The input is a 960-byte record block
// (Patch::decodeRecordBlock: a shorter input replaces only what it holds of a fresh Patch), the
// ten patch-level words in preset order, and one byte choosing the render length. Values from a
// file are not limited to the control ranges and reach Make unchanged, so every field may hold
// any 16-bit value here.
//
// The render length is capped through frameCapacity, which Make takes as its capacity and gives
// back at its end: 2048 frames mostly, 12000 to reach the echo passes (they need more than 11024
// frames), and 1 and 40 frames for the shortest sounds the doubling and the end fade handle.
//
// File names are reduced to their last component, so a .WAV or .OSC name opens relative to the
// working directory; run the target in an empty folder and every such file is missing, which
// exercises the sources' fallbacks and error boxes without opening arbitrary files.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "base/byte_io.h"
#include "engine/renderer.h"
#include "patch/synth.h"

namespace {

struct Engine {
  std::unique_ptr<quenor::SampleBuffer> buffer = std::make_unique<quenor::SampleBuffer>();
  quenor::Synth synth{buffer->bytes()};
};

constexpr uint32_t RENDER_FRAMES[4] = {2048, 12000, 1, 40};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace quenor;
  static Engine engine;
  Synth& synth = engine.synth;
  const std::span<const uint8_t> input(data, size);

  synth.patch = Patch();
  Patch& p = synth.patch;
  p.decodeRecordBlock(input.first(std::min(size, RECORD_BLOCK_BYTES)));
  for (OscillatorSettings& o : p.oscillators) {
    const std::string path = o.path();
    const auto cut = path.find_last_of('/');
    if (cut != std::string::npos) o.setPath(path.substr(cut + 1));
  }

  ByteReader words(size > RECORD_BLOCK_BYTES ? input.subspan(RECORD_BLOCK_BYTES)
                                             : std::span<const uint8_t>());
  for (int16_t* word : {&p.baseNote, &p.outputRate, &p.stereo, &p.sixteenBit, &p.filterPosition,
                        &p.reserved, &p.effect, &p.boostAmp, &p.lengthX2, &p.optimiseAmp}) {
    const int16_t v = words.s16();
    if (words.ok()) *word = v;
  }
  uint8_t selector = 0;
  words.bytes(&selector, 1);
  const uint32_t capacity = RENDER_FRAMES[selector & 3];

  Renderer& r = synth.renderer;
  r.frameCapacity = capacity;
  synth.make();

  if (r.frameCapacity != capacity) __builtin_trap();
  if (r.imageSize() > SAMPLE_BUFFER_BYTES) __builtin_trap();
  static volatile uint32_t mix;
  const uint32_t n = r.imageSize();
  for (uint32_t i = 0; i < n; i += 61) mix = mix + r.imageBase[i];
  return 0;
}
