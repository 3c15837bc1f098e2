// The page as a user meets it, in headless Chromium: a roll draws and plays, a slider moved with
// the keyboard changes the sound and undo takes it back, presets and WAVs go in and out as
// quenor-render makes them, the address is a link to the sound, and a bad preset changes nothing.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { SOURCE, checkBuilt, launch, openPage, pressRun, render, serveSite, sha256, tempDir } from "./support.mjs";

let site, browser, dir;

before(async () => {
  checkBuilt();
  dir = tempDir("web-page");
  site = await serveSite();
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await site?.close();
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

const wavHash = (page) => page.evaluate(async () =>
  [...new Uint8Array(await crypto.subtle.digest("SHA-256", window.quenor.wav()))].map((b) => b.toString(16).padStart(2, "0")).join(""));
const makes = (page) => page.evaluate(() => Number(document.body.dataset.makes || 0));
// Waits for the next Make after `before` makes.
const madeAfter = (page, count) => page.waitForFunction((n) => Number(document.body.dataset.makes || 0) > n, count);
const presetOf = async (page) => Buffer.from(await page.evaluate(() => Array.from(window.quenor.preset())));

// quenor-render's WAV of preset bytes, in its default format (the page's too).
function nativeWav(presetBytes, name = "p.syn", folder = dir) {
  const file = path.join(folder, name);
  fs.writeFileSync(file, presetBytes);
  render(file, path.join(folder, `${name}.wav`));
  return fs.readFileSync(path.join(folder, `${name}.wav`));
}

// Osc 1's waveform set to File, the sample chosen in the picker it opens; resolves with the
// preset once that sound is made.
async function playFromFile(page, sample) {
  const count = await makes(page);
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"),
                                       page.getByRole("radio", { name: "File" }).check()]);
  await chooser.setFiles(sample);
  await madeAfter(page, count);
  return presetOf(page);
}

async function openWithPicker(page, file) {
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("#open")]);
  const before = await makes(page);
  await chooser.setFiles(file);
  return before;
}

test("a Coin click changes the wave view and starts a sound", async () => {
  const { page, context, problems } = await openPage(browser, site.url);
  const picture = () => page.evaluate(() => document.getElementById("wave").toDataURL());
  const before = { picture: await picture(), wav: await wavHash(page), makes: await makes(page) };
  await page.getByRole("button", { name: "Coin", exact: true }).click();
  await madeAfter(page, before.makes);
  await page.waitForFunction(() => document.body.dataset.audio === "running");
  assert.notEqual(await picture(), before.picture);
  assert.notEqual(await wavHash(page), before.wav);
  // The roll is the library's: its sound is quenor-render's of its preset.
  assert.equal(await wavHash(page), sha256(nativeWav(await presetOf(page), "coin.syn")));
  assert.match(await page.textContent("#facts"), /^\d+ ms, \d+ frames at 22050 Hz {3}Peak -?[\d.]+ dBFS$/);
  assert.equal(await page.textContent("#status"), "Ready");
  assert.equal(await page.getAttribute("#undo", "title"), "Undo Randomize Coin (Ctrl+Z)");
  assert.equal(await page.getAttribute("[data-kind=coin]", "title"), "Randomize Coin (Ctrl+1)");
  assert.deepEqual(problems, []);
  await context.close();
});

test("a slider moved with the keyboard changes the sound, and undo restores it", async () => {
  const { page, context } = await openPage(browser, site.url, { clock: true });
  const slider = page.getByRole("slider", { name: "Filter Cut" });
  const start = { wav: await wavHash(page), value: await slider.inputValue(), text: await slider.getAttribute("aria-valuetext") };
  await slider.focus();
  await pressRun(page, "ArrowRight", "ArrowRight", "ArrowRight");
  assert.equal(Number(await slider.inputValue()), Number(start.value) + 3);
  assert.equal(await slider.getAttribute("aria-valuetext"), `+${String(Number(start.value) + 3).padStart(4, "0")}`);
  const moved = await wavHash(page);
  assert.notEqual(moved, start.wav);
  assert.equal(moved, sha256(nativeWav(await presetOf(page), "moved.syn")));
  // Three presses are one step: one undo takes them all back.
  let count = await makes(page);
  await page.keyboard.press("Control+z");
  await madeAfter(page, count);
  assert.equal(await slider.inputValue(), start.value);
  assert.equal(await slider.getAttribute("aria-valuetext"), start.text);
  assert.equal(await wavHash(page), start.wav);
  count = await makes(page);
  await page.keyboard.press("Control+Shift+Z");
  await madeAfter(page, count);
  assert.equal(await wavHash(page), moved);
  await context.close();
});

test("an opened .SYN and its exported WAV and saved preset round-trip", async () => {
  const { page, context } = await openPage(browser, site.url);
  const laser = path.join(SOURCE, "presets", "laser.syn");
  const count = await openWithPicker(page, laser);
  await madeAfter(page, count);
  const want = sha256(nativeWav(fs.readFileSync(laser), "laser.syn"));
  assert.equal(await wavHash(page), want);
  assert.equal(await page.title(), "Quenor - [laser.syn]");

  const [wav] = await Promise.all([page.waitForEvent("download"), page.click("#export-wav")]);
  assert.equal(wav.suggestedFilename(), "laser.wav");
  assert.equal(sha256(fs.readFileSync(await wav.path())), want);
  const [pcm] = await Promise.all([page.waitForEvent("download"), page.click("#export-pcm")]);
  render("--pcm", laser, path.join(dir, "laser.pcm"));
  assert.equal(pcm.suggestedFilename(), "laser.pcm");
  assert.equal(sha256(fs.readFileSync(await pcm.path())), sha256(fs.readFileSync(path.join(dir, "laser.pcm"))));
  const [syn] = await Promise.all([page.waitForEvent("download"), page.click("#save")]);
  const saved = fs.readFileSync(await syn.path());
  assert.equal(sha256(nativeWav(saved, "saved.syn")), want);

  // The saved preset dropped on a fresh page gives the same sound again.
  const fresh = await openPage(browser, site.url);
  const before = await makes(fresh.page);
  const drop = await fresh.page.evaluateHandle((bytes) => {
    const data = new DataTransfer();
    data.items.add(new File([new Uint8Array(bytes)], "saved.syn"));
    return data;
  }, Array.from(saved));
  await fresh.page.dispatchEvent("body", "drop", { dataTransfer: drop });
  await madeAfter(fresh.page, before);
  assert.equal(await wavHash(fresh.page), want);
  await fresh.context.close();
  await context.close();
});

test("a link opened in a fresh page gives the same bytes", async () => {
  const { page, context } = await openPage(browser, site.url);
  const count = await makes(page);
  await page.keyboard.press("Control+3");  // Randomize Explosion
  await madeAfter(page, count);
  const url = page.url();
  assert.match(url, /#quenor:1:[A-Za-z0-9_-]+=*$/);
  const want = await wavHash(page);
  const other = await openPage(browser, url);
  assert.equal(await wavHash(other.page), want);
  assert.deepEqual(await presetOf(other.page), await presetOf(page));
  await other.context.close();
  await context.close();
});

test("a bad .SYN shows the desktop's message and changes nothing", async () => {
  const { page, context } = await openPage(browser, site.url);
  await page.getByRole("button", { name: "Laser", exact: true }).click();
  const before = { preset: await presetOf(page), wav: await wavHash(page), url: page.url() };
  const bad = path.join(dir, "bad.syn");
  fs.writeFileSync(bad, Buffer.concat([Buffer.from("SYNTX"), fs.readFileSync(path.join(SOURCE, "presets", "coin.syn")).subarray(5)]));
  await openWithPicker(page, bad);
  const box = page.getByRole("alertdialog");
  await box.waitFor();
  assert.equal(await page.textContent("#message-caption"), "Error");
  assert.equal(await page.textContent("#message-text"), "File bad.syn is not correct type, or is corrupt.");
  // The box keeps the focus and the keys: Tab stays on OK, Ctrl+U mutates nothing behind it.
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.id), "message-ok");
  await page.keyboard.press("Control+u");
  await page.keyboard.press("Enter");
  await box.waitFor({ state: "hidden" });
  await openWithPicker(page, bad);
  await box.waitFor();
  await page.keyboard.press("Escape");
  await box.waitFor({ state: "hidden" });
  assert.deepEqual(await presetOf(page), before.preset);
  assert.equal(await wavHash(page), before.wav);
  assert.equal(page.url(), before.url);
  await context.close();
});

test("a preset that plays a WAV file asks for it and plays it from its bytes", async () => {
  const { page, context } = await openPage(browser, site.url);
  const sample = path.join(SOURCE, "resources", "Start.wav");
  const preset = await playFromFile(page, sample);
  // quenor-render finds the file beside the preset, as the page was given it.
  fs.copyFileSync(sample, path.join(dir, "Start.wav"));
  const want = sha256(nativeWav(preset, "sampled.syn"));
  assert.equal(await wavHash(page), want);

  // The same preset opened in a fresh page names a file that page has not got: it asks for it.
  const fresh = await openPage(browser, site.url);
  const file = path.join(dir, "sampled.syn");
  let count = await openWithPicker(fresh.page, file);
  await madeAfter(fresh.page, count);
  await fresh.page.locator("#needed").waitFor();
  assert.equal(await fresh.page.textContent("#needed-text"),
               "This sound plays a file you have not given yet: Start.wav. Choose or drop them and the sound is made again.");
  count = await makes(fresh.page);
  const [ask] = await Promise.all([fresh.page.waitForEvent("filechooser"), fresh.page.click("#needed-choose")]);
  await ask.setFiles(sample);
  await madeAfter(fresh.page, count);
  assert.equal(await wavHash(fresh.page), want);
  assert.equal(await fresh.page.locator("#needed").isHidden(), true);
  await fresh.context.close();
  await context.close();
});

test("a locked value stays through rolls and Mutate", async () => {
  const { page, context } = await openPage(browser, site.url);
  const cut = page.getByRole("slider", { name: "Filter Cut" });
  const lock = page.getByRole("button", { name: "Lock Filter Cut" });
  await cut.focus();
  let count = await makes(page);
  await page.keyboard.press("End");
  await madeAfter(page, count);
  await lock.click();
  assert.equal(await lock.getAttribute("aria-pressed"), "true");
  const kept = await cut.inputValue();
  const sounds = new Set();
  for (const key of ["Control+1", "Control+2", "Control+8", "Control+u"]) {
    count = await makes(page);
    await page.keyboard.press(key);
    await madeAfter(page, count);
    assert.equal(await cut.inputValue(), kept, key);
    sounds.add(await wavHash(page));
  }
  assert.equal(sounds.size, 4);
  // The lock is the library's: a roll in the page keeps it in the preset too.
  assert.equal(sha256(nativeWav(await presetOf(page), "locked.syn")), [...sounds].pop());
  await context.close();
});

test("a value beyond its slider's range is shown as stored and sounds as quenor-render makes it", async () => {
  // The explosion example with the filter's pre-gain at 400 (the slider ends at 255): the filter
  // record starts at byte 9 + 4 x 220 + 3 x 22 and pre-gain is its seventh word.
  const preset = Buffer.from(fs.readFileSync(path.join(SOURCE, "presets", "explosion.syn")));
  preset.writeInt16LE(400, 9 + 4 * 220 + 3 * 22 + 12);
  const file = path.join(dir, "hot.syn");
  fs.writeFileSync(file, preset);
  const { page, context } = await openPage(browser, site.url);
  const count = await openWithPicker(page, file);
  await madeAfter(page, count);
  const pre = page.getByRole("slider", { name: "Filter Pre" });
  assert.equal(await pre.inputValue(), "255");  // the thumb at the nearer end
  assert.equal(await pre.getAttribute("aria-valuetext"), "+0400");
  assert.equal(await wavHash(page), sha256(nativeWav(preset, "hot-native.syn")));
  assert.deepEqual(await presetOf(page), nativeSaved(preset));
  await context.close();
});

// The preset as the page saves it: the file's sound values with the page's output words, which
// are quenor-render's defaults on a fresh page (22050 Hz, stereo, 8 bits).
function nativeSaved(preset) {
  const saved = Buffer.from(preset);
  saved.writeInt16LE(302, 971);
  saved.writeInt16LE(1, 973);
  saved.writeInt16LE(0, 975);
  return saved;
}

test("a preset that ends early shows the desktop's message and keeps what came as a step", async () => {
  const { page, context } = await openPage(browser, site.url);
  const short = path.join(dir, "short.syn");
  fs.writeFileSync(short, fs.readFileSync(path.join(SOURCE, "presets", "laser.syn")).subarray(0, 400));
  await openWithPicker(page, short);
  await page.getByRole("alertdialog").waitFor();
  assert.equal(await page.textContent("#message-text"), "File short.syn is truncated.");
  await page.keyboard.press("Enter");
  assert.equal(await page.getAttribute("#undo", "title"), "Undo Load Preset (Ctrl+Z)");
  await context.close();
});

test("the address is the sound: copied, escaped, edited in the page, and no Back step", async () => {
  const { page, context } = await openPage(browser, site.url);
  const steps = await page.evaluate(() => history.length);
  let count = await makes(page);
  await page.keyboard.press("Control+3");
  await madeAfter(page, count);
  assert.equal(await page.evaluate(() => history.length), steps);
  await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: new URL(site.url).origin });
  await page.click("#copy-link");
  await page.waitForFunction(() => document.getElementById("status").textContent === "Link copied");
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), page.url());

  // A link whose colons a mail program escaped opens the same sound.
  const escaped = page.url().replace(/#.*/, (hash) => hash.replaceAll(":", "%3A"));
  const other = await openPage(browser, escaped);
  assert.equal(await other.page.textContent("#status"), "Opened the sound of the link");
  assert.deepEqual(await presetOf(other.page), await presetOf(page));
  await other.context.close();

  // Another sound's text typed into the address of the open page is made, as a step.
  const text = await page.evaluate(() => window.quenor.presetToText(window.quenor.roll("coin", 7)));
  count = await makes(page);
  await page.evaluate((text) => (location.hash = text), text);
  await madeAfter(page, count);
  assert.equal(await page.evaluate(() => window.quenor.text()), text);
  assert.equal(await page.getAttribute("#undo", "title"), "Undo Open Link (Ctrl+Z)");
  await context.close();
});

test("files dragged over the page show the drop zone; a preset opened again drops the edits", async () => {
  const { page, context } = await openPage(browser, site.url);
  const drag = await page.evaluateHandle(() => {
    const data = new DataTransfer();
    data.items.add(new File([new Uint8Array(8)], "a.syn"));
    return data;
  });
  const zone = page.locator("#drop");
  await page.dispatchEvent("body", "dragenter", { dataTransfer: drag });
  await zone.waitFor();
  await page.dispatchEvent("body", "dragleave", { dataTransfer: drag });
  await zone.waitFor({ state: "hidden" });

  const laser = path.join(SOURCE, "presets", "laser.syn");
  let count = await openWithPicker(page, laser);
  await madeAfter(page, count);
  const opened = await presetOf(page);
  // A browser's picker reports a choice only when it differs from the input's value: the input
  // is left empty, so that choosing the same file again opens it again.
  assert.equal(await page.inputValue("#preset-file"), "");
  await page.getByRole("slider", { name: "Filter Cut" }).focus();
  count = await makes(page);
  await page.keyboard.press("End");
  await madeAfter(page, count);
  assert.notDeepEqual(await presetOf(page), opened);
  count = await openWithPicker(page, laser);
  await madeAfter(page, count);
  assert.deepEqual(await presetOf(page), opened);
  await context.close();
});

test("a preset naming C:\\SND\\Start.wav dropped with START.WAV plays it and asks for nothing", async () => {
  // The preset of the page whose first oscillator plays Start.wav, named with the folders of the
  // machine it was made on.
  const { page, context } = await openPage(browser, site.url);
  const sample = path.join(SOURCE, "resources", "Start.wav");
  const preset = await playFromFile(page, sample);
  const at = preset.indexOf("Start.wav\0");
  Buffer.from("C:\\SND\\Start.wav\0").copy(preset, at);
  await context.close();
  const folder = tempDir("web-dos");
  fs.copyFileSync(sample, path.join(folder, "Start.wav"));
  const want = sha256(nativeWav(preset, "dos.syn", folder));
  fs.rmSync(folder, { recursive: true, force: true });

  const fresh = await openPage(browser, site.url);
  const count = await makes(fresh.page);
  const drop = await fresh.page.evaluateHandle(([synBytes, wavBytes]) => {
    const data = new DataTransfer();
    data.items.add(new File([new Uint8Array(synBytes)], "dos.syn"));
    data.items.add(new File([new Uint8Array(wavBytes)], "START.WAV"));
    return data;
  }, [Array.from(preset), Array.from(fs.readFileSync(sample))]);
  await fresh.page.dispatchEvent("body", "drop", { dataTransfer: drop });
  await madeAfter(fresh.page, count);
  assert.equal(await wavHash(fresh.page), want);
  assert.equal(await fresh.page.locator("#needed").isHidden(), true);
  await fresh.context.close();
});
