// The C interface of libquenor (api/quenor.h) as JavaScript: the web module exports exactly its
// functions, and this file only moves bytes and texts in and out of the module's memory. Every
// decision about a sound (ranges, names, rolls, texts, the WAV itself) is the library's.
import createModule from "../quenor.js";

export class QuenorError extends Error {
  constructor(code, text, messages = "") {
    super(messages.trim() || text);
    this.code = code;
    this.text = text;
    this.messages = messages;
  }
}

export const OK = 0;
export const WARNING = 1;

export class Engine {
  static async load(options = {}) {
    const module = await createModule(options);
    return new Engine(module);
  }

  constructor(m) {
    this.m = m;
    this.out = m._malloc(8);  // a void** and a size_t* (wasm32: four bytes each)
    this.table = JSON.parse(this.string(m._quenor_parameters_json()));
    this.parameters = this.table.parameters.map((p, index) => ({ ...p, index }));
    this.byKey = new Map(this.parameters.map((p) => [p.key, p]));
    // {name, title, key}: "coin" for the calls, "Coin" for the button, 1 for Ctrl+1.
    this.kinds = this.table.kinds.map((name, i) => ({
      name, title: this.table.kindTitles[i], key: this.table.kindKeys[i],
    }));
    this.version = this.string(m._quenor_version());
  }

  string(pointer) {
    return pointer ? this.m.UTF8ToString(pointer) : "";
  }

  // A C string in the module's memory for the duration of fn(pointer).
  withString(text, fn) {
    const size = this.m.lengthBytesUTF8(text) + 1;
    const p = this.m._malloc(size);
    this.m.stringToUTF8(text, p, size);
    try {
      return fn(p);
    } finally {
      this.m._free(p);
    }
  }

  // The bytes in the module's memory for the duration of fn(pointer, size).
  withBytes(bytes, fn) {
    const p = this.m._malloc(Math.max(1, bytes.length));
    this.m.HEAPU8.set(bytes, p);
    try {
      return fn(p, bytes.length);
    } finally {
      this.m._free(p);
    }
  }

  errorText(code) {
    return this.string(this.m._quenor_error_text(code));
  }

  // Runs a call that hands out memory through (void**, size_t*), and returns a copy of it.
  takeBytes(call, messages = () => "") {
    const { m, out } = this;
    m.HEAPU32[out >> 2] = 0;
    m.HEAPU32[(out >> 2) + 1] = 0;
    const code = call(out, out + 4);
    if (code < 0) throw new QuenorError(code, this.errorText(code), messages());
    const p = m.HEAPU32[out >> 2], size = m.HEAPU32[(out >> 2) + 1];
    const bytes = m.HEAPU8.slice(p, p + size);
    m._quenor_free(p);
    return { code, bytes };
  }

  // Runs a call that hands out a C string through char**, and returns it.
  takeText(call, messages = () => "") {
    const { m, out } = this;
    m.HEAPU32[out >> 2] = 0;
    const code = call(out);
    if (code < 0) throw new QuenorError(code, this.errorText(code), messages());
    const p = m.HEAPU32[out >> 2];
    const text = this.string(p);
    m._quenor_free(p);
    return text;
  }

  // quenor-render's WAV image of a preset (its defaults unless a format is given).
  render(preset, { rate = 0, channels = 0, bits = 0 } = {}) {
    return this.withBytes(preset, (p, n) =>
      this.takeBytes((wav, size) => this.m._quenor_render_preset_as(p, n, rate, channels, bits, wav, size)).bytes);
  }

  // The preset quenor-render --random KIND --seed SEED --count 1 writes.
  roll(kind, seed) {
    return this.withString(kind, (k) =>
      this.takeBytes((preset, size) => this.m._quenor_roll(k, BigInt.asUintN(64, BigInt(seed)), preset, size)).bytes);
  }

  mutate(preset, seed) {
    return this.withBytes(preset, (p, n) =>
      this.takeBytes((out, size) => this.m._quenor_mutate(p, n, BigInt.asUintN(64, BigInt(seed)), out, size)).bytes);
  }

  presetToText(preset) {
    return this.withBytes(preset, (p, n) => this.takeText((text) => this.m._quenor_preset_to_text(p, n, text)));
  }

  textToPreset(text) {
    return this.withString(text, (t) => this.takeBytes((preset, size) => this.m._quenor_text_to_preset(t, preset, size)).bytes);
  }

  valueText(parameter, value) {
    return this.string(this.m._quenor_value_text(parameter.index, value));
  }

  newPatch() {
    const handle = this.m._quenor_patch_new();
    if (!handle) throw new QuenorError(-2, this.errorText(-2));
    return new Patch(this, handle);
  }
}

// One sound being edited: a quenor_patch handle.
export class Patch {
  constructor(engine, handle) {
    this.e = engine;
    this.m = engine.m;
    this.h = handle;
  }

  free() {
    this.m._quenor_patch_free(this.h);
    this.h = 0;
  }

  // The boxes the window would have shown for the last call: [{caption, text}].
  messages() {
    return this.e
      .string(this.m._quenor_patch_messages(this.h))
      .split("\n")
      .filter((line) => line)
      .map((line) => {
        const colon = line.indexOf(": ");
        return colon < 0 ? { caption: "", text: line } : { caption: line.slice(0, colon), text: line.slice(colon + 2) };
      });
  }

  messageText() {
    return this.e.string(this.m._quenor_patch_messages(this.h));
  }

  check(code) {
    if (code < 0) throw new QuenorError(code, this.e.errorText(code), this.messageText());
    return code;
  }

  get(parameter, record = 0) {
    const out = this.e.out;
    this.check(this.m._quenor_patch_get(this.h, parameter.index, record, out));
    return this.m.HEAP32[out >> 2];
  }

  set(parameter, record, value) {
    return this.check(this.m._quenor_patch_set(this.h, parameter.index, record, value));
  }

  file(record) {
    return this.e.string(this.m._quenor_patch_file(this.h, record));
  }

  setFile(record, name) {
    return this.e.withString(name, (n) => this.check(this.m._quenor_patch_set_file(this.h, record, n)));
  }

  locked(parameter, record = 0) {
    return this.m._quenor_patch_locked(this.h, parameter.index, record) === 1;
  }

  lock(parameter, record, on) {
    return this.check(this.m._quenor_patch_lock(this.h, parameter.index, record, on ? 1 : 0));
  }

  setPresetPath(path) {
    const set = (p) => this.check(this.m._quenor_patch_set_preset_path(this.h, p));
    return path === null ? set(0) : this.e.withString(path, set);
  }

  addSoundFile(name, bytes) {
    return this.e.withString(name, (n) =>
      this.e.withBytes(bytes, (p, size) => this.check(this.m._quenor_patch_add_sound_file(this.h, n, p, size))));
  }

  // Returns the result code: OK, or WARNING when the load stopped early (what came stays).
  load(preset) {
    return this.e.withBytes(preset, (p, n) => this.check(this.m._quenor_patch_load(this.h, p, n)));
  }

  loadText(text) {
    return this.e.withString(text, (t) => this.check(this.m._quenor_patch_load_text(this.h, t)));
  }

  preset() {
    return this.e.takeBytes((p, size) => this.m._quenor_patch_preset(this.h, p, size), () => this.messageText()).bytes;
  }

  text() {
    return this.e.takeText((t) => this.m._quenor_patch_text(this.h, t), () => this.messageText());
  }

  roll(kind, seed) {
    return this.e.withString(kind, (k) => this.check(this.m._quenor_patch_roll(this.h, k, BigInt.asUintN(64, BigInt(seed)))));
  }

  mutate(seed) {
    return this.check(this.m._quenor_patch_mutate(this.h, BigInt.asUintN(64, BigInt(seed))));
  }

  // The wave view of one channel of the last render, as the window draws it: 416 columns of
  // {low, high, mid} on the unsigned 16-bit scale.
  wave(channel) {
    const count = 416;
    const p = this.m._malloc(3 * 2 * count);
    try {
      this.check(this.m._quenor_patch_wave(this.h, channel, p));
      const values = this.m.HEAPU16.subarray(p >> 1, (p >> 1) + 3 * count);
      return Array.from({ length: count }, (_, i) => ({ low: values[3 * i], high: values[3 * i + 1], mid: values[3 * i + 2] }));
    } finally {
      this.m._free(p);
    }
  }

  // {code, bytes}: the WAV image in the patch's output format.
  render() {
    return this.e.takeBytes((wav, size) => this.m._quenor_patch_render(this.h, wav, size), () => this.messageText());
  }
}
