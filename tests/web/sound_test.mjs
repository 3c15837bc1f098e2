// What the page plays, draws and keeps, as a user meets it: the samples handed to the speakers
// are the WAV's at its own rate, one sound at a time; the wave view shows both channels and the
// line under it reads as the desktop's; the output format lasts to the next visit.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { SOURCE, checkBuilt, launch, listen, openPage, render, serveSite, sha256, tempDir } from "./support.mjs";

let site, browser, dir;

before(async () => {
  checkBuilt();
  dir = tempDir("web-sound");
  site = await serveSite();
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await site?.close();
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

const listeningPage = () => openPage(browser, site.url, { init: listen });

const heardCount = (page) => page.evaluate(() => window.heard.length);
const heardAfter = (page, n) => page.waitForFunction((n) => window.heard.length > n, n);
// The last sound heard: its rates, whether it reached the speakers, and a hash of each channel's
// float samples.
const lastHeard = (page) => page.evaluate(async () => {
  const h = window.heard.at(-1);
  const hex = async (a) => [...new Uint8Array(await crypto.subtle.digest("SHA-256", a))].map((b) => b.toString(16).padStart(2, "0")).join("");
  return { rate: h.rate, contextRate: h.contextRate, speakers: h.speakers, channels: await Promise.all(h.channels.map((c) => hex(c.buffer))) };
});
const makes = (page) => page.evaluate(() => Number(document.body.dataset.makes || 0));
const madeAfter = (page, count) => page.waitForFunction((n) => Number(document.body.dataset.makes || 0) > n, count);

// The float samples a WAV file holds, a hash a channel: 8-bit unsigned around 128, 16-bit signed,
// full scale 128 or 32768 (exact in 32-bit floats).
function channelHashes(wav) {
  const channels = wav.readUInt16LE(22), bits = wav.readUInt16LE(34);
  let at = 12;
  while (wav.toString("latin1", at, at + 4) !== "data") at += 8 + wav.readUInt32LE(at + 4);
  const data = wav.subarray(at + 8, at + 8 + wav.readUInt32LE(at + 4));
  const frames = data.length / channels / (bits / 8);
  return Array.from({ length: channels }, (_, c) => {
    const out = new Float32Array(frames);
    for (let f = 0; f < frames; ++f) {
      const i = f * channels + c;
      out[f] = bits === 8 ? (data[i] - 128) / 128 : data.readInt16LE(2 * i) / 32768;
    }
    return sha256(Buffer.from(out.buffer));
  });
}

function nativeWav(preset, ...options) {
  const out = path.join(dir, `${path.basename(preset)}.${options.join("")}.wav`);
  render(...options, preset, out);
  return fs.readFileSync(out);
}

async function open(page, file) {
  const count = await makes(page);
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("#open")]);
  await chooser.setFiles(file);
  await madeAfter(page, count);
}

test("Play hands the speakers the WAV's own samples at its rate, one sound at a time", async () => {
  const { page, context } = await listeningPage();
  const chime = path.join(SOURCE, "presets", "chime.syn");  // its stereo effect: left is not right
  await open(page, chime);
  let n = await heardCount(page);
  await page.click("#play");
  await heardAfter(page, n);
  const want = channelHashes(nativeWav(chime));
  assert.notEqual(want[0], want[1]);
  assert.deepEqual(await lastHeard(page), { rate: 22050, contextRate: 22050, speakers: true, channels: want });
  // Play again: the first sound stops before the second starts.
  n = await heardCount(page);
  await page.click("#play");
  await heardAfter(page, n);
  assert.deepEqual(await page.evaluate(() => window.heard.map((h) => h.stopped)), [true, false]);

  // Another rate and 16 bits: each change plays at once, in a context at the sound's rate.
  for (const control of [page.getByRole("radio", { name: "44100" }), page.getByRole("checkbox", { name: "16 Bit" })]) {
    n = await heardCount(page);
    await control.check();
    await heardAfter(page, n);
  }
  assert.deepEqual(await lastHeard(page), {
    rate: 44100, contextRate: 44100, speakers: true,
    channels: channelHashes(nativeWav(chime, "--rate", "44100", "--bits", "16")),
  });

  // The format is the page's setting: a later visit makes its sounds at 44100 Hz in 16 bits.
  const again = await context.newPage();
  await again.goto(site.url);
  await again.waitForFunction(() => window.quenor !== undefined);
  assert.match(await again.textContent("#facts"), / frames at 44100 Hz /);
  assert.equal(await again.getByRole("checkbox", { name: "16 Bit" }).isChecked(), true);
  const wav = Buffer.from(await again.evaluate(() => Array.from(window.quenor.wav())));
  assert.deepEqual([wav.readUInt32LE(24), wav.readUInt16LE(34)], [44100, 16]);
  await context.close();
});

// The wave view's picture in numbers: for the upper and the lower view, the tallest column (its
// coloured rows as a share of the view's height), and how far apart the two views' column
// heights are on average, in the views' 32 rows.
const picture = (page) => page.evaluate(() => {
  const canvas = document.getElementById("wave");
  const { width: w, height: h } = canvas;
  const px = canvas.getContext("2d").getImageData(0, 0, w, h).data;
  const blue = (x, y) => {
    const i = 4 * (y * w + x);
    return px[i + 2] > 120 && px[i] < 60 && px[i + 1] < 60;
  };
  const heights = [0, 1].map((v) => Array.from({ length: w }, (_, x) => {
    let top = -1, bottom = -1;
    for (let y = Math.ceil(v * h / 2) + 1; y < Math.floor((v + 1) * h / 2) - 1; ++y) {
      if (!blue(x, y)) continue;
      if (top < 0) top = y;
      bottom = y;
    }
    return top < 0 ? 0 : (bottom - top + 1) / (h / 2);
  }));
  return {
    tallest: heights.map((column) => Math.max(...column)),
    apart: (heights[0].reduce((sum, a, x) => sum + Math.abs(a - heights[1][x]), 0) / w) * 32,
  };
});

test("the wave view shows both channels, and the line under it reads as the desktop's", async () => {
  const { page, context } = await openPage(browser, site.url);
  await open(page, path.join(SOURCE, "presets", "laser.syn"));  // its stereo effect: left is not right
  const facts = async () => {
    const text = await page.textContent("#facts");
    assert.equal(await page.getAttribute("#wave", "aria-label"), `Wave view: ${text}`);
    return text;
  };
  // The sound as opened, then with its length doubled (540.59 ms, shown as 541), then in 16 bits.
  const lines = [await facts()];
  for (const name of ["Length x2", "16 Bit"]) {
    const count = await makes(page);
    await page.getByRole("checkbox", { name, exact: true }).check();
    await madeAfter(page, count);
    lines.push(await facts());
  }
  assert.deepEqual(lines, [
    "270 ms, 5960 frames at 22050 Hz   Peak -1.3 dBFS",
    "541 ms, 11920 frames at 22050 Hz   Peak -0.1 dBFS",
    "541 ms, 11920 frames at 22050 Hz   Peak -0.1 dBFS",
  ]);
  // Each view spans the sound's extent (its peak is near full scale), and the lower one is the
  // right channel's, rows away from the left's.
  const { tallest, apart } = await picture(page);
  assert.ok(Math.min(...tallest) > 0.5, `the tallest columns: ${tallest}`);
  assert.ok(apart > 1, `the views' columns are ${apart} rows apart`);
  await context.close();

  // A slow attack puts the loudest samples late in the sound: the peak is the whole sound's.
  const slow = await openPage(browser, site.url);
  await slow.page.getByRole("slider", { name: "Amp Env Stage 1 Time", exact: true }).focus();
  const count = await makes(slow.page);
  await slow.page.keyboard.press("End");
  await madeAfter(slow.page, count);
  assert.equal(await slow.page.textContent("#facts"), "2400 ms, 52928 frames at 22050 Hz   Peak -0.5 dBFS");
  await slow.context.close();
});

test("a column that reaches full scale at either end is drawn red, the others blue", async () => {
  // Columns no sound of the page reaches are handed to the view's own drawing: quiet columns
  // (rows 14 ... 17 of 32), one that reaches the bottom and one that reaches the top.
  const { page, context } = await openPage(browser, site.url);
  const colours = await page.evaluate(async () => {
    const { drawWave, COLUMNS } = await import("./js/wave.js");
    const quiet = { low: 30000, high: 35000, mid: 32768 };
    const columns = Array.from({ length: COLUMNS }, () => quiet);
    columns[100] = { low: 0, high: 40000, mid: 32768 };
    columns[200] = { low: 20000, high: 65535, mid: 32768 };
    const canvas = document.createElement("canvas");
    canvas.width = 2 * COLUMNS;  // two pixels a column, two a row: the upper view is 64 high
    canvas.height = 128;
    drawWave(canvas, [columns, columns.map(() => quiet)]);
    const g = canvas.getContext("2d");
    const at = (x, y) => Array.from(g.getImageData(x, y, 1, 1).data.slice(0, 3));
    return { bottom: at(201, 40), top: at(401, 40), quiet: at(101, 30), lower: at(201, 64 + 40) };
  });
  const red = ([r, g, b]) => r > 200 && g < 60 && b < 60;
  const blue = ([r, g, b]) => b > 200 && r < 60 && g < 60;
  assert.ok(red(colours.bottom), `the column reaching the bottom: ${colours.bottom}`);
  assert.ok(red(colours.top), `the column reaching the top: ${colours.top}`);
  assert.ok(blue(colours.quiet), `a quiet column: ${colours.quiet}`);
  assert.ok(!red(colours.lower), `the lower view's column: ${colours.lower}`);
  await context.close();
});
