// The page's engine gives the native program's bytes: window.quenor.render of every example
// preset at three output formats is quenor-render's WAV, and quenor.roll of 200 seeds of every
// kind is the preset quenor-render --random writes, whose render is its WAV.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { SOURCE, checkBuilt, launch, openPage, render, serveSite, sha256, tempDir } from "./support.mjs";

const FORMATS = [
  { rate: 22050, channels: 2, bits: 8 },  // quenor-render's default
  { rate: 44100, channels: 2, bits: 16 },
  { rate: 11025, channels: 1, bits: 8 },
];
const ROLLS = 200;
const FIRST_SEED = 1;

let site, browser, page, dir;

before(async () => {
  checkBuilt();
  dir = tempDir("web-render");
  site = await serveSite();
  browser = await launch();
  ({ page } = await openPage(browser, site.url));
  await addHelpers();
});

after(async () => {
  await browser?.close();
  await site?.close();
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

// SHA-256 in the page (window.sha256Hex), so only hashes cross back; presets cross as base64.
async function addHelpers() {
  await page.evaluate(() => {
    window.sha256Hex = async (bytes) =>
      [...new Uint8Array(await crypto.subtle.digest("SHA-256", bytes))].map((b) => b.toString(16).padStart(2, "0")).join("");
    window.fromBase64 = (s) => Uint8Array.from(atob(s), (c) => c.charCodeAt(0));
  });
}

test("every example preset renders to quenor-render's bytes at three formats", async () => {
  const presets = fs.readdirSync(path.join(SOURCE, "presets")).filter((f) => /\.syn$/i.test(f)).sort();
  assert.ok(presets.length >= 9, `the example presets: ${presets}`);
  const cases = [];
  for (const name of presets) {
    const file = path.join(SOURCE, "presets", name);
    FORMATS.forEach((f, i) => {
      const out = path.join(dir, `${name}.${i}.wav`);
      render("--rate", String(f.rate), "--channels", String(f.channels), "--bits", String(f.bits), file, out);
      cases.push({ name, format: f, preset: fs.readFileSync(file).toString("base64"), want: sha256(fs.readFileSync(out)) });
    });
  }
  const got = await page.evaluate(async (cases) => {
    const out = [];
    for (const c of cases) out.push(await window.sha256Hex(window.quenor.render(window.fromBase64(c.preset), c.format)));
    return out;
  }, cases.map(({ name, format, preset }) => ({ name, format, preset })));
  const wrong = cases.filter((c, i) => got[i] !== c.want).map((c) => `${c.name} ${JSON.stringify(c.format)}`);
  assert.deepEqual(wrong, [], `${cases.length - wrong.length} of ${cases.length} equal`);
});

test(`${ROLLS} rolls of every kind are quenor-render --random's presets and sounds`, async () => {
  const { kinds } = await page.evaluate(() => window.quenor.parameters());
  const names = kinds.map((k) => (typeof k === "string" ? k : k.name));
  assert.equal(names.length, 8);
  const want = [];
  for (const kind of names) {
    const out = path.join(dir, kind);
    render("--random", kind, "--seed", String(FIRST_SEED), "--count", String(ROLLS), "--out-dir", out);
    for (let s = FIRST_SEED; s < FIRST_SEED + ROLLS; ++s) {
      want.push({
        kind, seed: s,
        preset: sha256(fs.readFileSync(path.join(out, `${kind}-${s}.syn`))),
        wav: sha256(fs.readFileSync(path.join(out, `${kind}-${s}.wav`))),
      });
    }
  }
  const got = await page.evaluate(async (rolls) => {
    const out = [];
    for (const { kind, seed } of rolls) {
      const preset = window.quenor.roll(kind, seed);
      out.push({ preset: await window.sha256Hex(preset), wav: await window.sha256Hex(window.quenor.render(preset)) });
    }
    return out;
  }, want.map(({ kind, seed }) => ({ kind, seed })));
  const presets = want.filter((w, i) => got[i].preset !== w.preset).map((w) => `${w.kind}-${w.seed}`);
  const sounds = want.filter((w, i) => got[i].wav !== w.wav).map((w) => `${w.kind}-${w.seed}`);
  assert.deepEqual(presets.slice(0, 20), [], `presets: ${want.length - presets.length} of ${want.length} equal`);
  assert.deepEqual(sounds.slice(0, 20), [], `sounds: ${want.length - sounds.length} of ${want.length} equal`);
});

test("a preset's text form gives back its bytes", async () => {
  const file = fs.readFileSync(path.join(SOURCE, "presets", "explosion.syn"));
  const back = await page.evaluate((b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const text = window.quenor.presetToText(bytes);
    return { text, bytes: btoa(String.fromCharCode(...window.quenor.textToPreset(text))) };
  }, file.toString("base64"));
  assert.match(back.text, /^quenor:1:/);
  assert.equal(back.bytes, file.toString("base64"));
});
