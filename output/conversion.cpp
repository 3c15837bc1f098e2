#include "output/conversion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "base/ids.h"
#include "base/text.h"
#include "engine/renderer.h"
#include "notify/notifications.h"
#include "soundfiles/file_io.h"

namespace quenor {

namespace {

// Per-channel average of two unsigned 16-bit values, rounded down; the sum is formed in 32 bits.
inline uint16_t average(uint16_t a, uint16_t b) {
  return static_cast<uint16_t>((static_cast<uint32_t>(a) + b) >> 1);
}

// Internal offset binary to the byte of 8-bit output, 128 being silence. (s + 127) >> 8 would
// give 256 from 65409 up, so the top 256 values are pinned to 255.
inline uint8_t toUnsigned8(uint16_t s) {
  if (s >= 65280) return 255;
  return static_cast<uint8_t>((static_cast<uint32_t>(s) + 127) >> 8);
}

// Internal offset binary to a signed 16-bit sample, stored in the same 16-bit word: s - 32767,
// the inverse of the WAV reader's offset. Silence becomes +1; 65535, the one value above the
// signed range, is held to 32767 (as 65534 gives) instead of wrapping to -32768.
// (Formed with the comparison's 0 or 1, which vector code does as one compare and one add.)
inline uint16_t toSigned16(uint16_t s) {
  return static_cast<uint16_t>(s - 32767u - static_cast<unsigned>(s == 65535));
}

// The passes below work in place, each output value landing at or before the values it is made
// from. They go BLOCK output values at a time: a block's inputs are copied out before any of its
// outputs is stored, so the loops over the copies are free of that overlap and vectorise, and
// every output is still formed from the inputs as they were.
constexpr uint32_t BLOCK = 256;

// One halving pass over stereo data: frame k = average of frames 2k and 2k + 1, written at the
// front. An unpaired last frame contributes nothing.
void halveRate(Renderer& r) {
  uint16_t* s = r.samples();
  const uint32_t outFrames = (r.sampleCount / 2) / 2;
  uint16_t in[4 * BLOCK];
  uint16_t out[2 * BLOCK];
  for (uint32_t k0 = 0; k0 < outFrames; k0 += BLOCK) {
    const uint32_t n = std::min(BLOCK, outFrames - k0);
    std::memcpy(in, s + 4 * k0, 8 * n);
    for (uint32_t k = 0; k < n; ++k) {
      out[2 * k] = average(in[4 * k], in[4 * k + 2]);
      out[2 * k + 1] = average(in[4 * k + 1], in[4 * k + 3]);
    }
    std::memcpy(s + 2 * k0, out, 4 * n);
  }
  r.sampleCount /= 2;
}

// Stereo to mono: sample k = average of left k and right k, written at the front.
void mixToMono(Renderer& r) {
  uint16_t* s = r.samples();
  const uint32_t frames = r.sampleCount / 2;
  uint16_t in[2 * BLOCK];
  uint16_t out[BLOCK];
  for (uint32_t k0 = 0; k0 < frames; k0 += BLOCK) {
    const uint32_t n = std::min(BLOCK, frames - k0);
    std::memcpy(in, s + 2 * k0, 4 * n);
    for (uint32_t k = 0; k < n; ++k) out[k] = average(in[2 * k], in[2 * k + 1]);
    std::memcpy(s + k0, out, 2 * n);
  }
  r.sampleCount /= 2;
}

// A function of its own, as the other passes are: inlined into convertOutput its one-line loop
// could land across a cache-line boundary and run at half speed.
[[gnu::noinline]] void toSixteenBit(Renderer& r) {
  uint16_t* s = r.samples();
  const uint32_t n = r.sampleCount;
  for (uint32_t i = 0; i < n; ++i) s[i] = toSigned16(s[i]);
}

// Byte i of the data takes the value of 16-bit sample i: the data halves in place from the
// front.
void toEightBit(Renderer& r) {
  const uint16_t* s = r.samples();
  uint8_t* bytes = r.sampleData;
  const uint32_t count = r.sampleCount;
  uint16_t in[BLOCK];
  uint8_t out[BLOCK];
  for (uint32_t i0 = 0; i0 < count; i0 += BLOCK) {
    const uint32_t n = std::min(BLOCK, count - i0);
    std::memcpy(in, s + i0, 2 * n);
    for (uint32_t i = 0; i < n; ++i) out[i] = toUnsigned8(in[i]);
    std::memcpy(bytes + i0, out, n);
  }
}

// Index of "Raw PCM (*.PCM)" in the save dialog's filter table; every other index is .WAV.
constexpr int FILTER_PCM = 1;

}  // namespace

OutputFormat outputFormatFor(int16_t outputRate) {
  switch (outputRate) {
    case rate::HZ_11025:
      return {11025, 2};
    case rate::HZ_44100:
      return {44100, 0};
    default:
      return {22050, 1};
  }
}

bool doubleLength(Renderer& r) {
  // 64-bit so that no sample count can wrap the size test.
  const uint64_t doubledImage = WAVE_HEADER_BYTES + 2ull * (2ull * r.sampleCount);
  if (doubledImage > SAMPLE_BUFFER_BYTES) {
    errorBox("Error", "Buffer notSample too long to double");
    return false;
  }
  const uint32_t frames = r.sampleCount / 2;
  if (frames < 2) {
    // No pair of frames to average: 2F - 2 frames of a 0- or 1-frame sound is nothing.
    r.sampleCount = 0;
    return true;
  }
  // From the back: input frames k and k + 1 are read before output frames 2k and 2k + 1 are
  // written, and the input frames still to be read (0 ... k) lie before every output frame
  // written so far (2k + 2 and up).
  uint16_t* s = r.samples();
  for (uint32_t k = frames - 1; k-- > 0;) {
    const uint16_t l0 = s[2 * k], r0 = s[2 * k + 1];
    const uint16_t l1 = s[2 * k + 2], r1 = s[2 * k + 3];
    uint16_t* out = s + 4 * k;
    out[2] = average(l0, l1);
    out[3] = average(r0, r1);
    out[0] = l0;
    out[1] = r0;
  }
  r.sampleCount = 4 * frames - 4;
  return true;
}

void convertOutput(Renderer& r, uint32_t rate, int halvings, bool stereo, bool sixteenBit) {
  for (int i = 0; i < halvings; ++i) halveRate(r);
  int16_t channels = 2;
  if (!stereo) {
    mixToMono(r);
    channels = 1;
  }
  int16_t bits = 16;
  if (sixteenBit) {
    toSixteenBit(r);
  } else {
    toEightBit(r);
    bits = 8;
  }
  r.writeWaveHeader(rate, channels, bits);
}

bool writeOutputFile(const Renderer& r, const std::string& path, bool raw) {
  const std::span<const uint8_t> bytes = raw ? std::span<const uint8_t>(r.sampleData, r.dataBytes())
                                             : std::span<const uint8_t>(r.imageBase, r.imageSize());
  int error = 0;
  bool written;
  {
    WaitScope wait;
    written = replaceFile(path, bytes, error);
  }
  if (!written) {
    errorBox("Can't save", "%s: %s", systemErrorText(error).c_str(), path.c_str());
    return false;
  }
  return true;
}

bool saveOutput(Renderer& r, bool soundMade) {
  if (!soundMade) {
    errorBox("Can't save", "You must first generate a sound with the MAKE button");
    return false;
  }
  FileDialogRequest request;
  request.mode = FileDialogRequest::Mode::Save;
  request.caption = "Save Output As";
  request.filters = {{"Windows .WAV file (*.WAV)", "*.WAV"}, {"Raw PCM (*.PCM)", "*.PCM"}};
  request.initialName = "*.WAV";
  request.defaultExtension = "WAV";
  const auto chosen = chooseFile(request);
  if (!chosen) return false;

  // The name's extension decides; a name with neither extension takes the chosen filter's.
  bool raw = chosen->filterIndex == FILTER_PCM;
  if (endsWithIgnoringCase(chosen->path, ".wav"))
    raw = false;
  else if (endsWithIgnoringCase(chosen->path, ".pcm"))
    raw = true;

  if (!writeOutputFile(r, chosen->path, raw)) return false;
  setStatus("Saved");
  return true;
}

}  // namespace quenor
