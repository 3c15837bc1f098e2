// The x2 doubling, the conversion of the rendered sound to the output format, and saving the
// finished WaveImage. Every pass works in place in the Renderer's sample buffer.
#pragma once

#include <cstdint>
#include <string>

namespace quenor {

class Renderer;

// Output rate in Hz and the halvings that lead to it from 44100 Hz, for an outputRate id (301,
// 302 or 303; any other id is 22050 Hz).
struct OutputFormat {
  uint32_t rate;
  int halvings;
};
OutputFormat outputFormatFor(int16_t outputRate);

// The x2 step on the 44.1 kHz 16-bit stereo sound of F frames: 2F - 2 frames, even frames the
// input, odd frames the average of two neighbours; sampleCount becomes 4F - 4. Refused with the
// "Error" box when the doubled data and the header would not fit in the buffer (false, sound
// unchanged). A sound of 0 or 1 frames has no pair to average and becomes empty (true).
bool doubleLength(Renderer& r);

// Converts the 44.1 kHz 16-bit stereo sound in place: `halvings` two-tap rate halvings (0, 1
// or 2), a mono mix unless `stereo`, then 16-bit signed (s - 32767) or 8-bit unsigned output,
// and rewrites the header for `rate` (11025, 22050 or 44100 Hz).
void convertOutput(Renderer& r, uint32_t rate, int halvings, bool stereo, bool sixteenBit);

// Writes the finished image to path: the whole WaveImage, or with raw only its dataBytes of
// sample data. The file is replaced safely (temporary file and rename); a failure shows the
// "Can't save" box with the system's error text and the path, and returns false.
bool writeOutputFile(const Renderer& r, const std::string& path, bool raw);

// The output "Save..." button: asks for a .WAV or .PCM file and writes the current image to it.
// Refused with a box before the first Make (soundMade false). True when a file was written.
bool saveOutput(Renderer& r, bool soundMade);

}  // namespace quenor
