// The page: the toolbar's rolls and Mutate, undo and redo, Make on every change that ends, the
// wave view, presets and exports, the sound as the page's address, and window.quenor.
import { Engine, QuenorError, WARNING } from "./engine.js";
import { Panel } from "./panel.js";
import { Player, readWave } from "./audio.js";
import { drawWave, factsOf } from "./wave.js";
import { History } from "./history.js";
import { acceptDrops, bytesOf, download, lastName, pick } from "./files.js";

const $ = (id) => document.getElementById(id);
const TEXT_PREFIX = "quenor:";

// The output format the page keeps between visits, as the desktop keeps it in its settings.
const SETTINGS_KEY = "quenor.output";

class App {
  constructor(engine) {
    this.engine = engine;
    this.patch = engine.newPatch();
    this.player = new Player();
    this.wav = null;
    this.presetName = "quenor.syn";
    this.soundFiles = new Map();  // name -> bytes, every sound file the user gave
    this.word = (field) => engine.byKey.get(`word.${field}`);
    this.restoreOutput();
    this.history = new History();
    this.panel = new Panel($("panel"), engine, this.patch, {
      onchange: (p, record) => this.changed(p, record),
      onended: (step) => this.changeEnded(step),
      onchoosefile: (record) => this.chooseSoundFile(record),
    });
  }

  // ---- Start ----
  start() {
    this.buildToolbar();
    this.wireButtons();
    this.wireKeys();
    acceptDrops($("drop"), (files) => this.openFiles(files));
    const fromLink = this.readAddress();
    this.history.reset(this.snapshot(), "Start");
    this.make(fromLink ? "Opened the sound of the link" : "Ready");
    this.updateCommands();
    window.addEventListener("hashchange", () => this.readAddress(true));
    new ResizeObserver(() => this.columns && drawWave($("wave"), this.columns)).observe($("wave"));
  }

  // ---- The sound's state and its steps ----
  snapshot() {
    const format = ["outputRate", "stereo", "sixteenBit"].map((f) => this.patch.get(this.word(f)));
    return { preset: this.patch.preset(), format };
  }

  restore(state) {
    this.patch.load(state.preset);
    ["outputRate", "stereo", "sixteenBit"].forEach((f, i) => this.patch.set(this.word(f), 0, state.format[i]));
    this.panel.show();
  }

  commit(step) {
    this.history.push(this.snapshot(), step);
    this.writeAddress();
    this.updateCommands();
  }

  changed(p, record) {
    if (p.group === "word" && ["outputRate", "stereo", "sixteenBit"].includes(p.field)) this.saveOutput();
    // The File waveform asks for its file, as the desktop's File button opens its dialog.
    const file = p.field === "waveform" && p.choices.find((c) => c.name === "File");
    if (file && this.patch.get(p, record) === file.value) this.pendingFile = record;
  }

  async changeEnded(step) {
    const record = this.pendingFile;
    this.pendingFile = undefined;
    if (record !== undefined) await this.pickSoundFile(record);
    this.commit(step);
    this.make();
    this.play();
  }

  // ---- Make and play ----
  // Makes the sound; the status line then says done, unless the library had something to say.
  make(done = "Ready") {
    const started = performance.now();
    let result;
    try {
      result = this.patch.render();
    } catch (e) {
      this.showError(e);
      return false;
    }
    this.wav = result.bytes;
    this.lastMakeMs = performance.now() - started;
    const wave = readWave(this.wav);
    this.columns = [this.patch.wave(0), this.patch.wave(1)];
    drawWave($("wave"), this.columns);
    const facts = factsOf(wave);
    $("facts").textContent = facts.text;
    $("wave").setAttribute("aria-label", `Wave view: ${facts.text}`);
    // A sound file the page has not been given is asked for in the page rather than in a box.
    const needed = this.checkSoundFiles();
    if (result.code === WARNING && needed.length) this.status(this.patch.messageText().trim().replace(/\n/g, " "));
    else if (result.code === WARNING) this.showMessages();
    else this.status(done);
    this.updateCommands();
    document.body.dataset.makes = String(Number(document.body.dataset.makes || 0) + 1);
    return true;
  }

  async play() {
    if (!this.wav) return;
    try {
      await this.player.play(this.wav);
      document.body.dataset.audio = this.player.state;
      this.firstSoundMs ??= performance.now();
    } catch (e) {
      this.status(`Can't play: ${e.message}`);
    }
  }

  // ---- Rolls ----
  seed() {
    const words = crypto.getRandomValues(new Uint32Array(2));
    return (BigInt(words[0]) << 32n) | BigInt(words[1]);
  }

  roll(kind) {
    const title = kind ? kind.title : "Mutate";
    let code;
    try {
      code = kind ? this.patch.roll(kind.name, this.seed()) : this.patch.mutate(this.seed());
    } catch (e) {
      this.showError(e);
      return;
    }
    this.panel.show();
    this.commit(kind ? `Randomize ${title}` : "Mutate");
    this.make();
    this.play();
    // Locks can leave nothing but duds to draw: the roll keeps its last draw and says so.
    if (code === WARNING) this.status(this.patch.messageText().trim() || "All draws silent or short");
  }

  undo() {
    const state = this.history.undo();
    if (!state) return;
    this.restore(state.state);
    this.afterStep(`Undo ${state.step}`);
  }

  redo() {
    const state = this.history.redo();
    if (!state) return;
    this.restore(state.state);
    this.afterStep(`Redo ${state.step}`);
  }

  afterStep(done) {
    this.saveOutput();
    this.writeAddress();
    this.updateCommands();
    this.make(done);
    this.play();
  }

  // ---- Presets and sound files ----
  async openPreset() {
    const files = await pick($("preset-file"));
    if (files.length) await this.openFiles(files);
  }

  // Sound files first (they serve the preset that names them), then a preset.
  async openFiles(files) {
    const sounds = files.filter((f) => /\.(wav|osc)$/i.test(f.name));
    for (const f of sounds) this.addSoundFile(f.name, await bytesOf(f));
    const preset = files.find((f) => !sounds.includes(f));
    if (preset) this.loadPreset(preset.name, await bytesOf(preset));
    else if (sounds.length) {
      this.make();
      this.play();
    }
  }

  addSoundFile(name, bytes) {
    this.soundFiles.set(name, bytes);
    this.patch.addSoundFile(name, bytes);
  }

  // Loads a preset as the desktop does: a refused file shows the desktop's message and changes
  // nothing; a file that ends early keeps what came, as there. The output format stays.
  loadPreset(name, bytes) {
    this.patch.setPresetPath(name);
    try {
      this.patch.load(bytes);
    } catch (e) {
      const truncated = e instanceof QuenorError && e.code === -5;
      this.showError(e);
      this.patch.setPresetPath(this.presetName);
      if (truncated) {
        this.panel.show();
        this.commit("Load Preset");
      }
      return false;
    }
    this.presetName = name;
    this.panel.show();
    this.commit("Load Preset");
    this.make();
    document.title = `Quenor - [${name}]`;
    return true;
  }

  savePreset() {
    download(this.patch.preset(), this.presetName.replace(/\.[^.]*$/, "") + ".syn");
    this.status("Saved");
  }

  exportSound(pcm) {
    if (!this.wav) return;
    const stem = this.presetName.replace(/\.[^.]*$/, "");
    if (pcm) {
      // Raw PCM: the WAV image's samples without its header, as the desktop's PCM export.
      const wave = readWave(this.wav);
      download(wave.data.slice(), `${stem}.pcm`);
    } else {
      download(this.wav, `${stem}.wav`, "audio/wav");
    }
    this.status("Saved");
  }

  // The sound files that File oscillators name and that no given file serves: the page asks for
  // them (and the library reports each it could not use when the sound is made).
  neededSoundFiles() {
    const waveform = this.engine.byKey.get("oscillator.waveform");
    const file = waveform.choices.find((c) => c.name === "File");
    const needed = new Set();
    for (let r = 0; r < waveform.records; ++r) {
      if (!file || this.patch.get(waveform, r) !== file.value) continue;
      const name = this.patch.file(r);
      const short = lastName(name).toLowerCase();
      const given = [...this.soundFiles.keys()].some((n) => n === name || lastName(n).toLowerCase() === short);
      if (name && !given) needed.add(name);
    }
    return [...needed];
  }

  // Shows what the sound still needs; returns the names.
  checkSoundFiles() {
    const needed = this.neededSoundFiles();
    $("needed").hidden = needed.length === 0;
    if (needed.length) {
      $("needed-text").textContent =
        `This sound plays ${needed.length === 1 ? "a file" : "files"} you have not given yet: ${needed.map(lastName).join(", ")}. ` +
        "Choose or drop them and the sound is made again.";
    }
    return needed;
  }

  async chooseNeededFiles() {
    const files = await pick($("needed-files"));
    if (files.length) await this.openFiles(files);
  }

  // The File waveform's "Choose...": a .WAV or .OSC for the oscillator, named by its file name.
  async chooseSoundFile(record) {
    if (await this.pickSoundFile(record)) {
      const p = this.engine.byKey.get("oscillator.filePath");
      this.changeEnded(p.stepNames?.[record] || p.stepName);
    }
  }

  async pickSoundFile(record) {
    const [file] = await pick($("sound-file"));
    if (!file) return false;
    this.addSoundFile(file.name, await bytesOf(file));
    this.patch.setFile(record, file.name);
    this.panel.show();
    return true;
  }

  // ---- The address: "#quenor:1:..." is the sound ----
  writeAddress() {
    try {
      const text = this.patch.text();
      this.addressText = text;
      history.replaceState(null, "", `#${text}`);
    } catch {
      // a patch always has a text; nothing to show if not
    }
  }

  // Reads the sound from the address, if it holds one.
  readAddress(asStep = false) {
    const text = decodeURIComponent(location.hash.slice(1));
    if (!text.startsWith(this.engine.table.textPrefix || TEXT_PREFIX) || text === this.addressText) return false;
    let preset;
    try {
      preset = this.engine.textToPreset(text);
    } catch (e) {
      this.showMessage("Error", `${e.text}: the address holds no sound`);
      return false;
    }
    // As a preset file loads: the sound's values; the output format stays the page's.
    this.patch.load(preset);
    this.addressText = text;
    this.panel.show();
    if (asStep) {
      this.commit("Open Link");
      this.make();
    }
    this.status("Opened the sound of the link");
    return true;
  }

  async copyLink() {
    this.writeAddress();
    try {
      await navigator.clipboard.writeText(location.href);
      this.status("Link copied");
    } catch {
      this.status("Copy the address of the page: it is the link to this sound");
    }
  }

  // ---- Settings ----
  restoreOutput() {
    try {
      const saved = JSON.parse(localStorage.getItem(SETTINGS_KEY) || "null");
      if (!saved) return;
      this.patch.set(this.word("outputRate"), 0, saved.rate);
      this.patch.set(this.word("stereo"), 0, saved.stereo);
      this.patch.set(this.word("sixteenBit"), 0, saved.sixteenBit);
    } catch {
      // a setting from another version: the defaults stay
    }
  }

  saveOutput() {
    try {
      localStorage.setItem(SETTINGS_KEY, JSON.stringify({
        rate: this.patch.get(this.word("outputRate")),
        stereo: this.patch.get(this.word("stereo")),
        sixteenBit: this.patch.get(this.word("sixteenBit")),
      }));
    } catch {
      // storage off: the format lasts as long as the page
    }
  }

  // ---- Messages ----
  showError(e) {
    if (e instanceof QuenorError && e.messages.trim()) this.showMessages(e.messages);
    else this.showMessage("Error", e.message);
  }

  showMessages(text = this.patch.messageText()) {
    const lines = text.split("\n").filter(Boolean);
    if (!lines.length) return;
    const [first] = lines;
    const colon = first.indexOf(": ");
    this.showMessage(colon < 0 ? "Error" : first.slice(0, colon),
                     lines.map((l) => (l.indexOf(": ") < 0 ? l : l.slice(l.indexOf(": ") + 2))).join("\n"));
  }

  showMessage(caption, text) {
    $("message-caption").textContent = caption;
    $("message-text").textContent = text;
    const box = $("message");
    this.focusBefore = document.activeElement;
    box.hidden = false;
    $("message-ok").focus();
    this.status(`${caption}: ${text}`);
  }

  closeMessage() {
    $("message").hidden = true;
    this.focusBefore?.focus?.();
  }

  status(text) {
    $("status").textContent = text;
  }

  // ---- Commands ----
  buildToolbar() {
    const box = $("kinds");
    this.engine.kinds.forEach((kind) => {
      const b = document.createElement("button");
      b.type = "button";
      b.dataset.kind = kind.name;
      b.title = kind.key ? `Randomize ${kind.title} (Ctrl+${kind.key})` : `Randomize ${kind.title}`;
      if (kind.key) b.setAttribute("aria-keyshortcuts", `Control+${kind.key}`);
      b.textContent = kind.title;
      b.addEventListener("click", () => this.roll(kind));
      box.append(b);
    });
  }

  wireButtons() {
    $("mutate").addEventListener("click", () => this.roll(null));
    $("undo").addEventListener("click", () => this.undo());
    $("redo").addEventListener("click", () => this.redo());
    $("play").addEventListener("click", () => this.play());
    $("wave").addEventListener("click", () => this.play());
    $("open").addEventListener("click", () => this.openPreset());
    $("save").addEventListener("click", () => this.savePreset());
    $("export-wav").addEventListener("click", () => this.exportSound(false));
    $("export-pcm").addEventListener("click", () => this.exportSound(true));
    $("copy-link").addEventListener("click", () => this.copyLink());
    $("needed-choose").addEventListener("click", () => this.chooseNeededFiles());
    $("message-ok").addEventListener("click", () => this.closeMessage());
    $("message").addEventListener("keydown", (e) => {
      if (e.key === "Escape" || e.key === "Enter") {
        e.preventDefault();
        this.closeMessage();
      }
      if (e.key === "Tab") e.preventDefault();  // the box keeps the focus while it is open
    });
  }

  // The desktop's keys where a browser passes them on: Space plays unless a control that takes
  // Space has the focus; Ctrl+1 ... 8, Ctrl+U, Ctrl+Z, Ctrl+Shift+Z / Ctrl+Y, Ctrl+M (Make and
  // play), Ctrl+O, Ctrl+S, Ctrl+E. (Browsers keep some for themselves: Ctrl+T, F5, and in some
  // Ctrl+1 ... 8 for their tabs; the buttons do the same.)
  wireKeys() {
    window.addEventListener("keydown", (e) => {
      if (!$("message").hidden) return;
      const ctrl = e.ctrlKey || e.metaKey;
      const target = e.target;
      // As on the desktop, a focused switch or button takes Space itself; a slider does not.
      const takesSpace = target instanceof HTMLButtonElement || target instanceof HTMLSelectElement ||
                         (target instanceof HTMLInputElement && target.type !== "range") ||
                         target instanceof HTMLTextAreaElement || target?.isContentEditable;
      const run = (fn) => {
        e.preventDefault();
        fn();
      };
      if (e.key === " " && !ctrl && !e.altKey && !takesSpace) return run(() => this.play());
      if (!ctrl || e.altKey) return;
      const digit = /^Digit([1-9])$/.exec(e.code);
      if (digit) {
        const kind = this.engine.kinds.find((k) => k.key === Number(digit[1]));
        if (kind) return run(() => this.roll(kind));
      }
      const key = e.key.toLowerCase();
      if (key === "z" && !e.shiftKey) return run(() => this.undo());
      if ((key === "z" && e.shiftKey) || key === "y") return run(() => this.redo());
      if (key === "u") return run(() => this.roll(null));
      if (key === "t") return run(() => this.play());
      if (key === "m") return run(() => this.make() && this.play());
      if (key === "o") return run(() => this.openPreset());
      if (key === "s") return run(() => this.savePreset());
      if (key === "e") return run(() => this.exportSound(false));
    });
  }

  updateCommands() {
    $("undo").disabled = !this.history.canUndo();
    $("redo").disabled = !this.history.canRedo();
    $("undo").title = this.history.canUndo() ? `Undo ${this.history.undoName()} (Ctrl+Z)` : "Undo (Ctrl+Z)";
    $("redo").title = this.history.canRedo() ? `Redo ${this.history.redoName()} (Ctrl+Shift+Z)` : "Redo (Ctrl+Shift+Z)";
    const made = !!this.wav;
    for (const id of ["play", "save", "export-wav", "export-pcm", "copy-link"]) $(id).disabled = !made;
  }
}

// ---- window.quenor: the library for scripts and tests ----
function scriptingInterface(engine, app) {
  return Object.freeze({
    version: engine.version,
    // quenor-render's WAV image of a preset (Uint8Array or ArrayBuffer); a format
    // {rate, channels, bits} is optional.
    render: (preset, format) => engine.render(new Uint8Array(preset), format),
    // The preset quenor-render --random KIND --seed SEED --count 1 writes.
    roll: (kind, seed) => engine.roll(kind, seed),
    mutate: (preset, seed) => engine.mutate(new Uint8Array(preset), seed),
    presetToText: (preset) => engine.presetToText(new Uint8Array(preset)),
    textToPreset: (text) => engine.textToPreset(text),
    parameters: () => structuredClone(engine.table),
    // The page's sound: its preset, its WAV image and its text.
    preset: () => app.patch.preset(),
    wav: () => (app.wav ? app.wav.slice() : null),
    text: () => app.patch.text(),
    // Milliseconds since the page's navigation began: ready, first sound started; and the last Make.
    timing: () => ({ readyMs: app.readyMs, firstSoundMs: app.firstSoundMs, lastMakeMs: app.lastMakeMs }),
  });
}

async function boot() {
  let engine, app;
  try {
    engine = await Engine.load();
    app = new App(engine);
    app.start();
  } catch (e) {
    $("status").textContent = `Quenor could not start in this browser: ${e.message}`;
    document.body.dataset.failed = e.message;
    throw e;
  }
  app.readyMs = performance.now();
  window.quenor = scriptingInterface(engine, app);
  document.body.dataset.ready = "true";
}

boot();
