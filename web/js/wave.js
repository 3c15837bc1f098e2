// The wave view: both channels of the sound as the library's 416 columns each (the lowest,
// highest and middle value of the frames a column covers, quenor_patch_wave), drawn as the
// desktop's views draw them: a column in blue, or red where it reaches full scale, and the trace
// through the middles in magenta (red after a full-scale column). And the line under it: length,
// frames, rate and peak of the finished WAV.
export const COLUMNS = 416;
const ROWS = 32;  // of one channel's view, before scaling to the canvas

const rowOf = (s) => ROWS - Math.trunc((s + 2047) / 2048);

// Draws the two channels' columns into the canvas, the upper view and the lower one.
export function drawWave(canvas, channelColumns) {
  // Drawn at the canvas's size on the screen, in device pixels, so it stays sharp at any width.
  const ratio = window.devicePixelRatio || 1;
  if (canvas.clientWidth > 0) {
    canvas.width = Math.round(canvas.clientWidth * ratio);
    canvas.height = Math.round(canvas.clientHeight * ratio);
  }
  const g = canvas.getContext("2d");
  const w = canvas.width, h = canvas.height;
  const views = 2;
  const sx = w / COLUMNS, sy = h / views / ROWS;
  g.fillStyle = "#000";
  g.fillRect(0, 0, w, h);
  for (let v = 0; v < views; ++v) {
    const columns = channelColumns[Math.min(v, channelColumns.length - 1)];
    if (!columns) continue;
    const top = v * (h / views);
    let last = { x: 0, y: rowOf(columns[0].mid) };
    for (let x = 1; x < columns.length; ++x) {
      const c = columns[x];
      const full = c.low === 0 || c.high === 65535;
      g.fillStyle = full ? "#f00" : "#00f";
      const y0 = rowOf(c.high), y1 = rowOf(c.low);
      g.fillRect(x * sx, top + y0 * sy, sx, Math.max(1, (y1 - y0) * sy));
      g.strokeStyle = full ? "#f00" : "#f0f";
      g.lineWidth = Math.max(1, sx * 0.75);
      g.beginPath();
      g.moveTo(last.x * sx + sx / 2, top + last.y * sy);
      const y = rowOf(c.mid);
      g.lineTo(x * sx + sx / 2, top + y * sy);
      g.stroke();
      last = { x, y };
    }
  }
  g.fillStyle = "#333";
  g.fillRect(0, h / 2 - 1, w, 2);  // between the two views
}

// The facts of a WAV image as the desktop's line shows them:
// "405 ms, 8930 frames at 22050 Hz   Peak -0.1 dBFS".
export function factsOf(wave) {
  const frameBytes = wave.channels * (wave.bits / 8);
  const frames = Math.floor(wave.data.length / frameBytes);
  const view = new DataView(wave.data.buffer, wave.data.byteOffset, wave.data.byteLength);
  let largest = 0;
  if (wave.bits === 8) {
    for (let i = 0; i < frames * wave.channels; ++i) largest = Math.max(largest, Math.abs(wave.data[i] - 128));
  } else {
    for (let i = 0; i < frames * wave.channels; ++i) largest = Math.max(largest, Math.abs(view.getInt16(2 * i, true)));
  }
  const peak = largest / (wave.bits === 8 ? 128 : 32768);
  const ms = Math.floor((frames * 1000 + Math.floor(wave.rate / 2)) / wave.rate);
  const dbfs = peak > 0 ? (20 * Math.log10(peak)).toFixed(1) : "-inf";
  return { frames, rate: wave.rate, ms, peak, text: `${ms} ms, ${frames} frames at ${wave.rate} Hz   Peak ${dbfs} dBFS` };
}
