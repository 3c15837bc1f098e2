// Figures of the web build, for the notes (not a test: nothing here is asserted):
//   the gzip sizes of the page's files, the time from navigation to the page's being ready and to
//   a first sound (a Coin click as soon as the toolbar is there), and the render time of each
//   example preset in headless Chromium.
//   cd tests/web && node ../../bench/web_measure.mjs [ROUNDS]
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { SITE, SOURCE, launch, openPage, serveSite } from "../tests/web/support.mjs";

const rounds = Number(process.argv[2] || 20);
const files = [];
const walk = (dir) => {
  for (const f of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, f.name);
    if (f.isDirectory()) walk(p);
    else files.push(p);
  }
};
walk(SITE);
let raw = 0, packed = 0;
for (const f of files.sort()) {
  const bytes = fs.readFileSync(f);
  const gz = zlib.gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  packed += gz;
  console.log(`${path.relative(SITE, f).padEnd(16)} ${String(bytes.length).padStart(8)} B  gzip ${String(gz).padStart(7)} B`);
}
console.log(`${"all".padEnd(16)} ${String(raw).padStart(8)} B  gzip ${String(packed).padStart(7)} B`);

const site = await serveSite();
const browser = await launch();
const loads = [];
for (let i = 0; i < 5; ++i) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(site.url);
  await page.locator("button[data-kind=coin]").click();
  await page.waitForFunction(() => window.quenor?.timing().firstSoundMs !== undefined);
  loads.push(await page.evaluate(() => window.quenor.timing()));
  await context.close();
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
console.log(`ready after ${median(loads.map((t) => t.readyMs)).toFixed(0)} ms, first sound after ` +
            `${median(loads.map((t) => t.firstSoundMs)).toFixed(0)} ms (median of ${loads.length} fresh loads)`);

const { page } = await openPage(browser, site.url);
const presets = fs.readdirSync(path.join(SOURCE, "presets")).filter((f) => /\.syn$/i.test(f)).sort();
for (const name of presets) {
  const bytes = Array.from(fs.readFileSync(path.join(SOURCE, "presets", name)));
  const ms = await page.evaluate(({ bytes, rounds }) => {
    const preset = new Uint8Array(bytes);
    window.quenor.render(preset);
    // Batches of ten, since the page's clock ticks in tenths of a millisecond.
    const times = [];
    for (let i = 0; i < rounds; ++i) {
      const t = performance.now();
      for (let k = 0; k < 10; ++k) window.quenor.render(preset);
      times.push((performance.now() - t) / 10);
    }
    return times.sort((a, b) => a - b)[Math.floor(times.length / 2)];
  }, { bytes, rounds });
  console.log(`render ${name.padEnd(14)} ${ms.toFixed(2)} ms (median of ${rounds} batches of 10, Chromium)`);
}
await browser.close();
await site.close();
