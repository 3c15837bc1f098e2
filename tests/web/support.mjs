// What the page's tests share: the built site served on 127.0.0.1 at a free port, Debian's
// chromium found on PATH and driven by playwright-core, and the native quenor-render whose bytes
// the page must give. The paths come from the environment the test stage sets:
//   QUENOR_SITE    the folder of the built page (build-web/site)
//   QUENOR_RENDER  the native quenor-render (build/quenor-render)
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";

export const SOURCE = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");
export const SITE = process.env.QUENOR_SITE || path.join(SOURCE, "build-web/site");
export const RENDER = process.env.QUENOR_RENDER || path.join(SOURCE, "build/quenor-render");

export const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8", ".wasm": "application/wasm", ".svg": "image/svg+xml",
};

// Serves the site folder on 127.0.0.1 at a port the system picks. Resolves {url, close}.
export function serveSite(root = SITE) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    let file = path.normalize(path.join(root, decodeURIComponent(url.pathname)));
    if (!file.startsWith(root)) {
      res.writeHead(403).end();
      return;
    }
    if (url.pathname.endsWith("/")) file = path.join(file, "index.html");
    fs.readFile(file, (error, body) => {
      if (error) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
                           "Cache-Control": "no-store" });
      res.end(body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      resolve({ url: `http://127.0.0.1:${port}/`, close: () => new Promise((r) => server.close(r)) });
    });
  });
}

// Debian's chromium as found on PATH (or QUENOR_CHROMIUM).
export function chromiumPath() {
  if (process.env.QUENOR_CHROMIUM) return process.env.QUENOR_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(":")) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error("chromium is not on PATH (scripts/setup-debian.sh installs it)");
}

// Headless chromium without the network services a closed machine refuses. The sandbox stays on
// except for root, whom chromium refuses to run sandboxed.
export function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    chromiumSandbox: process.getuid?.() !== 0,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--autoplay-policy=no-user-gesture-required"],
  });
}

// How long a test waits for what it checks before it fails: 30 s, or QUENOR_WEB_WAIT_MS (a fault
// sweep shortens it, since a planted fault makes many waits run out).
export const WAIT_MS = Number(process.env.QUENOR_WEB_WAIT_MS) || 30000;

// A page opened with { clock: true } starts on a fake clock at CLOCK_START that runs as the real
// one while the page starts; once the page is ready it stands still at CLOCK_PAUSE (a day on,
// later than any start takes) and moves only as the test moves it (page.clock.runFor).
const CLOCK_START = Date.UTC(2027, 0, 4);
const CLOCK_PAUSE = CLOCK_START + 24 * 3600 * 1000;

// A fresh page (its own context: no storage from another) at the site's address, once
// window.quenor is there. init, a function, runs in each of the context's pages before the
// page's own scripts (to watch what the page hands the browser). clock: the page's timers on a
// fake clock that stands still once the page is ready (pressRun needs it).
export async function openPage(browser, url, { width = 1280, height = 900, init = null, clock = false } = {}) {
  const context = await browser.newContext({ viewport: { width, height }, acceptDownloads: true });
  context.setDefaultTimeout(WAIT_MS);
  if (init) await context.addInitScript(init);
  if (clock) await context.clock.install({ time: CLOCK_START });
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push(e.message));
  page.on("console", (m) => m.type() === "error" && problems.push(m.text()));
  await page.goto(url);
  await page.waitForFunction(() => window.quenor !== undefined || document.body.dataset.failed,
                             null, { timeout: WAIT_MS });
  const failed = await page.evaluate(() => document.body.dataset.failed);
  if (failed) throw new Error(`the page did not start: ${failed} ${problems.join(" ")}`);
  if (clock) await context.clock.pauseAt(CLOCK_PAUSE);
  return { page, context, problems };
}

// How long after the last key press of a run on a slider the run ends, as one undo step, in ms
// (BURST_END_MS in web/js/panel.js).
export const BURST_END_MS = 250;

// Presses the keys one after the other on the focused slider of a page opened with
// { clock: true }. Its clock stands still meanwhile, so the presses are one run however far apart
// a loaded machine sends them. Checks that the run has not ended 1 ms before BURST_END_MS after
// the last press (the end makes the sound at once, in the page's timer), then moves the clock on
// to the end and waits for the Make the run ends in.
export async function pressRun(page, ...keys) {
  const makes = () => page.evaluate(() => Number(document.body.dataset.makes || 0));
  const before = await makes();
  for (const key of keys) await page.keyboard.press(key);
  await page.clock.runFor(BURST_END_MS - 1);
  assert.equal(await makes(), before, `the run of ${keys.join(", ")} ended before ${BURST_END_MS} ms`);
  await page.clock.runFor(1);
  await page.waitForFunction((n) => Number(document.body.dataset.makes || 0) > n, before);
}

// What reaches the speakers: every buffer the page starts, its samples and rates, whether it is
// connected to the context's destination, and whether it was stopped (window.heard): pass it
// as openPage's init.
export function listen() {
  window.heard = [];
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    const b = this.buffer;
    window.heard.push({
      node: this, rate: b.sampleRate, contextRate: this.context.sampleRate, speakers: !!this.toSpeakers,
      stopped: false, channels: Array.from({ length: b.numberOfChannels }, (_, c) => b.getChannelData(c).slice()),
    });
    return start.apply(this, args);
  };
  const stop = AudioBufferSourceNode.prototype.stop;
  AudioBufferSourceNode.prototype.stop = function (...args) {
    const h = window.heard.find((x) => x.node === this);
    if (h) h.stopped = true;
    return stop.apply(this, args);
  };
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    if (target instanceof AudioDestinationNode) this.toSpeakers = true;
    return connect.call(this, target, ...rest);
  };
}

export function tempDir(stem) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `quenor-${stem}-`));
}

// Runs the native quenor-render with the arguments.
export function render(...args) {
  execFileSync(RENDER, ["-q", ...args], { stdio: ["ignore", "ignore", "pipe"] });
}

export function checkBuilt() {
  for (const [what, file] of [["the built page", path.join(SITE, "index.html")],
                              ["the web module", path.join(SITE, "quenor.wasm")],
                              ["the native quenor-render", RENDER]]) {
    if (!fs.existsSync(file)) throw new Error(`${what} is missing: ${file}`);
  }
}
