// Plays a WAV image through Web Audio at the sound's own rate: the AudioBuffer is filled from the
// image's samples here (decodeAudioData would resample it to the context's rate), and the
// context itself runs at that rate, so nothing between the samples and the device resamples.

// The format record and the samples of a PCM WAV image: {rate, channels, bits, data} with data
// the bytes of the "data" chunk; null for anything else.
export function readWave(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const tag = (at) => String.fromCharCode(...bytes.subarray(at, at + 4));
  if (bytes.length < 12 || tag(0) !== "RIFF" || tag(8) !== "WAVE") return null;
  let format = null;
  for (let at = 12; at + 8 <= bytes.length;) {
    const size = view.getUint32(at + 4, true);
    const body = at + 8;
    if (tag(at) === "fmt " && size >= 16) {
      format = {
        tag: view.getUint16(body, true),
        channels: view.getUint16(body + 2, true),
        rate: view.getUint32(body + 4, true),
        bits: view.getUint16(body + 14, true),
      };
    } else if (tag(at) === "data" && format) {
      if (format.tag !== 1 || (format.bits !== 8 && format.bits !== 16) || !format.channels) return null;
      const end = Math.min(bytes.length, body + size);
      return { rate: format.rate, channels: format.channels, bits: format.bits, data: bytes.subarray(body, end) };
    }
    at = body + size + (size & 1);
  }
  return null;
}

// The samples of each channel as floats in -1 ... 1: 8-bit samples are unsigned around 128,
// 16-bit ones signed; full scale is 128 or 32768.
export function channelsOf(wave) {
  const frameBytes = wave.channels * (wave.bits / 8);
  const frames = Math.floor(wave.data.length / frameBytes);
  const out = Array.from({ length: wave.channels }, () => new Float32Array(frames));
  const view = new DataView(wave.data.buffer, wave.data.byteOffset, wave.data.byteLength);
  for (let f = 0; f < frames; ++f) {
    for (let c = 0; c < wave.channels; ++c) {
      const at = f * frameBytes + c * (wave.bits / 8);
      out[c][f] = wave.bits === 8 ? (wave.data[at] - 128) / 128 : view.getInt16(at, true) / 32768;
    }
  }
  return out;
}

export class Player {
  constructor() {
    this.context = null;
    this.source = null;
    this.onstate = () => {};
  }

  // The context at the rate, made anew when the last one ran at another; browsers start a
  // context only after a user's gesture, which every caller here follows.
  contextAt(rate) {
    if (this.context && this.context.sampleRate !== rate) {
      this.context.close();
      this.context = null;
    }
    if (!this.context) {
      try {
        this.context = new AudioContext({ sampleRate: rate });
      } catch {
        this.context = new AudioContext();  // a rate the browser refuses: it resamples
      }
      this.context.onstatechange = () => this.onstate(this.context?.state);
    }
    return this.context;
  }

  // Plays the WAV image from its start, stopping the sound before; resolves once it started.
  async play(wavBytes) {
    const wave = readWave(wavBytes);
    if (!wave) return false;
    const channels = channelsOf(wave);
    const frames = channels[0].length;
    if (frames === 0) return false;
    const context = this.contextAt(wave.rate);
    const buffer = context.createBuffer(wave.channels, frames, wave.rate);
    channels.forEach((samples, c) => buffer.copyToChannel(samples, c));
    this.stop();
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(context.destination);
    source.onended = () => {
      if (this.source === source) this.source = null;
    };
    this.source = source;
    if (context.state !== "running") await context.resume();
    source.start();
    return true;
  }

  stop() {
    if (this.source) {
      this.source.onended = null;
      try {
        this.source.stop();
      } catch {
        // not started yet
      }
      this.source = null;
    }
  }

  get state() {
    return this.context ? this.context.state : "none";
  }
}
