// The panel, built from the library's parameter table: every control's label, range, choices,
// shown value and accessible name come from it. This file only arranges the controls in cards
// for a browser window (a column on a phone, cards side by side when there is room), shows what
// the patch holds, and hands each user change to the page (onchange / onended).

const BURST_END_MS = 250;  // key presses on a slider end their change this long after the last

let nextId = 0;
const uid = (stem) => `${stem}-${++nextId}`;

function el(tag, attrs = {}, ...children) {
  const node = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs)) {
    if (v === undefined || v === null || v === false) continue;
    if (k === "class") node.className = v;
    else if (k === "text") node.textContent = v;
    else if (k.startsWith("on")) node.addEventListener(k.slice(2), v);
    else node.setAttribute(k, v === true ? "" : v);
  }
  node.append(...children.filter((c) => c !== null && c !== undefined));
  return node;
}

// Where each parameter stands on the page, by group and field, in the order shown. A field not
// named here (a new parameter of the table) still gets a control, at the end of its card.
const LAYOUT = {
  oscillator: ["waveform", "filePath", "pulseWidth", "frequency", "amplitude", "lfoDepth", "envDepth",
               "mute", "octaveUp", "twoOctavesUp", "detune"],
  envelope: ["likeAmp"],  // the stages' times and levels go in their stage boxes
  filter: ["word.filterPosition", "preGain", "cutoff", "emphasis", "envDepth", "lfoDepth", "lowHigh", "bandMix"],
  sound: ["word.baseNote", "word.lengthX2", "word.boostAmp", "word.optimiseAmp"],
  effect: ["word.effect"],
  output: ["word.outputRate", "word.stereo", "word.sixteenBit"],
};
// A padlock: closed when the value is locked (the shackle drops in).
const LOCK_ICON = `<svg viewBox="0 0 16 16" aria-hidden="true" focusable="false">
<path class="shackle" d="M4.5 7V5a3.5 3.5 0 0 1 7 0v2" fill="none" stroke="currentColor" stroke-width="1.6"/>
<rect x="2.5" y="7" width="11" height="8" rx="1.5" fill="currentColor"/></svg>`;
// The marks at the ends of the two filter mix sliders, as the desktop prints them under the bars.
const ENDS = { "filter.lowHigh": ["L", "H"], "filter.bandMix": ["L/H", "B"] };

export class Panel {
  constructor(root, engine, patch, hooks) {
    this.root = root;
    this.engine = engine;
    this.patch = patch;
    this.hooks = hooks;  // {onchange(p, record), onended(stepName), onchoosefile(record)}
    this.controls = [];  // {p, recordOf(), show()}
    this.shown = { oscillator: 0, envelope: 0 };
    this.burst = null;
    this.build();
  }

  param(key) {
    return this.engine.byKey.get(key);
  }

  // The parameters of a group in table order, and one by group and field.
  ofGroup(group) {
    return this.engine.parameters.filter((p) => p.group === group && p.kind !== "hidden");
  }
  byField(group, field) {
    if (field.includes(".")) return this.param(field);
    return this.engine.parameters.find((p) => p.group === group && p.field === field);
  }

  build() {
    this.root.replaceChildren();
    const used = new Set();
    const take = (group, fields) =>
      fields.map((f) => this.byField(group, f)).filter((p) => p && !used.has(p.key) && used.add(p.key));

    // Oscillators: one record shown at a time, chosen by its tab.
    const osc = this.card("Oscillators", "span2");
    const oscParams = take("oscillator", LAYOUT.oscillator);
    for (const p of this.ofGroup("oscillator")) if (!used.has(p.key)) oscParams.push(p), used.add(p.key);
    osc.append(this.tabs("oscillator", this.ofGroup("oscillator")[0]));
    osc.append(this.tabPanel("oscillator", this.controlsFor(oscParams, () => this.shown.oscillator)));

    // The filter (beside the oscillators when there is room), the envelopes, the sound's words,
    // the stereo effect and the output format.
    const filter = this.card("Filter");
    filter.append(this.controlsFor(take("filter", LAYOUT.filter), () => 0));
    const rest = this.ofGroup("filter").filter((p) => !used.has(p.key));
    if (rest.length) filter.append(this.controlsFor(take("filter", rest.map((p) => p.field)), () => 0));

    // Envelopes: Like Amp, then the five stages, each its time and level.
    const env = this.card("Envelopes", "span2");
    const envParams = this.ofGroup("envelope");
    env.append(this.tabs("envelope", envParams[0]));
    const envPanel = this.tabPanel("envelope", el("div"));
    env.append(envPanel);
    envPanel.append(this.controlsFor(take("envelope", LAYOUT.envelope), () => this.shown.envelope));
    const stages = el("div", { class: "stages" });
    const times = envParams.filter((p) => p.field.startsWith("time["));
    times.forEach((time, i) => {
      const level = envParams.find((p) => p.field === `level[${i}]`);
      used.add(time.key);
      if (level) used.add(level.key);
      const box = el("fieldset", { class: "stage" }, el("legend", { text: `Stage ${i + 1}` }));
      box.append(this.controlsFor([time, level].filter(Boolean), () => this.shown.envelope, "stage"));
      stages.append(box);
    });
    envPanel.append(stages);
    const restEnv = envParams.filter((p) => !used.has(p.key));
    if (restEnv.length) envPanel.append(this.controlsFor(take("envelope", restEnv.map((p) => p.field)), () => this.shown.envelope));

    this.card("Sound").append(this.controlsFor(take("word", LAYOUT.sound), () => 0));
    this.card("Effect").append(this.controlsFor(take("word", LAYOUT.effect), () => 0));
    const output = this.card("Output");
    output.append(this.controlsFor(take("word", LAYOUT.output), () => 0));
    const words = this.ofGroup("word").filter((p) => !used.has(p.key));
    if (words.length) output.append(this.controlsFor(words, () => 0));
    this.show();
  }

  card(title, extra = "") {
    const heading = el("h2", { id: uid("card"), text: title });
    const card = el("section", { class: `card ${extra}`, "aria-labelledby": heading.id }, heading);
    this.root.append(card);
    return card;
  }

  // The tabs that choose the shown record of a group (the oscillator or envelope pages).
  tabs(group, p) {
    const list = el("div", { class: "tabs", role: "tablist", "aria-label": group === "oscillator" ? "Oscillator" : "Envelope" });
    const buttons = p.recordNames.map((name, record) => {
      const b = el("button", {
        type: "button", role: "tab", id: uid("tab"), text: name,
        "aria-selected": String(record === 0), tabindex: record === 0 ? "0" : "-1",
        onclick: () => this.showRecord(group, record),
        onkeydown: (e) => {
          const step = { ArrowRight: 1, ArrowLeft: -1 }[e.key];
          if (!step) return;
          e.preventDefault();
          const next = (record + step + buttons.length) % buttons.length;
          this.showRecord(group, next);
          buttons[next].focus();
        },
      });
      return b;
    });
    list.append(...buttons);
    this[`${group}Tabs`] = buttons;
    return list;
  }

  // The controls under a group's tabs, named by the selected tab.
  tabPanel(group, box) {
    box.setAttribute("role", "tabpanel");
    box.id = uid("panel");
    const tabs = this[`${group}Tabs`];
    tabs.forEach((t) => t.setAttribute("aria-controls", box.id));
    box.setAttribute("aria-labelledby", tabs[0].id);
    this[`${group}Panel`] = box;
    return box;
  }

  showRecord(group, record) {
    this.shown[group] = record;
    this[`${group}Tabs`].forEach((b, i) => {
      b.setAttribute("aria-selected", String(i === record));
      b.tabIndex = i === record ? 0 : -1;
    });
    this[`${group}Panel`]?.setAttribute("aria-labelledby", this[`${group}Tabs`][record].id);
    this.show();
  }

  // The controls of the parameters, read from and written to the record recordOf() gives.
  controlsFor(params, recordOf, style = "") {
    const box = el("div", { class: "group" });
    let sliders = null, switches = null;
    for (const p of params) {
      if (p.kind === "number") {
        if (!sliders) box.append((sliders = el("div", { class: "sliders" })));
        sliders.append(this.slider(p, recordOf, style));
        switches = null;
      } else if (p.kind === "switch") {
        if (!switches) box.append((switches = el("div", { class: "switches" })));
        switches.append(this.switchBox(p, recordOf));
        sliders = null;
      } else if (p.kind === "choice") {
        box.append(this.choices(p, recordOf));
        sliders = switches = null;
      } else if (p.kind === "path") {
        box.append(this.fileRow(p, recordOf));
        sliders = switches = null;
      }
    }
    return box;
  }

  // A control's name for screen readers: the table's accessible name in the record ("Osc 1 Frq"),
  // or for a parameter without one its undo step's name ("Osc 1 Mute", "Filter Position").
  nameOf(p, record) {
    if (p.accessibleName) return p.accessibleNames?.[record] || p.accessibleName;
    return p.stepNames?.[record] || p.stepName || p.label;
  }
  stepOf(p, record) {
    return (p.stepNames && p.stepNames[record]) || p.stepName;
  }

  lockButton(p, recordOf, wrap) {
    if (!p.lockable) return el("span");
    const button = el("button", { type: "button", class: "lock", "aria-pressed": "false" });
    button.innerHTML = LOCK_ICON;
    button.addEventListener("click", () => this.toggleLock(p, recordOf()));
    wrap.addEventListener("contextmenu", (e) => {
      e.preventDefault();
      this.toggleLock(p, recordOf());
    });
    wrap.addEventListener("keydown", (e) => {
      if ((e.key === "l" || e.key === "L") && !e.ctrlKey && !e.altKey && !e.metaKey) {
        e.preventDefault();
        this.toggleLock(p, recordOf());
      }
    });
    return button;
  }

  showLock(p, record, button, wrap) {
    if (!p.lockable) return;
    const on = this.patch.locked(p, record);
    button.setAttribute("aria-pressed", String(on));
    button.setAttribute("aria-label", `Lock ${this.nameOf(p, record)}`);
    button.title = on ? "Locked: rolls and Mutate keep this value (click, right-click or L to unlock)"
                      : "Lock: keep this value in rolls and Mutate (click, right-click or L)";
    wrap.classList.toggle("locked", on);
  }

  toggleLock(p, record) {
    this.patch.lock(p, record, !this.patch.locked(p, record));
    this.show();
    this.hooks.onlock?.(p, record);
  }

  slider(p, recordOf, style) {
    const id = uid("s");
    const input = el("input", { type: "range", id, min: p.low, max: p.high, step: 1 });
    const label = el("label", { for: id, text: style === "stage" ? p.label : p.label || p.stepName });
    const output = el("output", { for: id });
    const wrap = el("div", { class: `slider${ENDS[p.key] ? " ends" : ""}` });
    const lock = this.lockButton(p, recordOf, wrap);
    if (ENDS[p.key]) {
      const [a, b] = ENDS[p.key];
      wrap.append(label, el("span", { class: "end", "aria-hidden": "true", text: a }), input,
                  el("span", { class: "end", "aria-hidden": "true", text: b }), output, lock);
    } else {
      wrap.append(label, input, output, lock);
    }
    let byKeys = false;
    input.addEventListener("keydown", () => (byKeys = true));
    input.addEventListener("pointerdown", () => (byKeys = false));
    const showValue = (value) => {
      const text = this.engine.valueText(p, value);
      output.value = text;
      input.setAttribute("aria-valuetext", text.trim());
    };
    input.addEventListener("input", () => {
      const value = Number(input.value);
      this.patch.set(p, recordOf(), value);
      showValue(value);
      this.hooks.onchange?.(p, recordOf());
    });
    input.addEventListener("change", () => this.ended(this.stepOf(p, recordOf()), byKeys));
    this.controls.push({
      p,
      show: () => {
        const record = recordOf();
        const value = this.patch.get(p, record);
        input.value = String(value);  // the thumb at the nearer end for a value out of range
        showValue(value);             // the text always the stored value
        input.setAttribute("aria-label", this.nameOf(p, record));
        if (p.unit) input.setAttribute("aria-description", p.unit);
        this.showLock(p, record, lock, wrap);
      },
      enable: (on) => {
        input.disabled = !on;
        wrap.classList.toggle("disabled", !on);
      },
    });
    return wrap;
  }

  switchBox(p, recordOf) {
    const id = uid("c");
    const input = el("input", { type: "checkbox", id });
    const wrap = el("span", { class: "switch" }, input, el("label", { for: id, text: p.label || p.stepName }));
    const lock = this.lockButton(p, recordOf, wrap);
    wrap.append(lock);
    input.addEventListener("change", () => {
      this.patch.set(p, recordOf(), input.checked ? 1 : 0);
      this.hooks.onchange?.(p, recordOf());
      if (p.field === "likeAmp") this.show();
      this.ended(this.stepOf(p, recordOf()), false);
    });
    this.controls.push({
      p,
      show: () => {
        const record = recordOf();
        input.checked = this.patch.get(p, record) !== 0;
        input.setAttribute("aria-label", this.nameOf(p, record) || p.label);
        this.showLock(p, record, lock, wrap);
      },
      enable: (on) => {
        input.disabled = !on;
        wrap.classList.toggle("disabled", !on);
      },
    });
    return wrap;
  }

  choices(p, recordOf) {
    const name = uid("r");
    const set = el("fieldset", { class: "choices" }, el("legend", { text: p.stepName }));
    const inputs = p.choices.map((c) => {
      const input = el("input", { type: "radio", name, value: c.value });
      input.addEventListener("change", () => {
        if (!input.checked) return;
        this.patch.set(p, recordOf(), c.value);
        this.hooks.onchange?.(p, recordOf());
        this.show();
        this.ended(this.stepOf(p, recordOf()), false);
      });
      set.append(el("label", { class: "choice" }, input, document.createTextNode(c.name)));
      return input;
    });
    const lock = this.lockButton(p, recordOf, set);
    set.append(lock);
    this.controls.push({
      p,
      show: () => {
        const record = recordOf();
        const value = this.patch.get(p, record);
        for (const input of inputs) input.checked = Number(input.value) === value;
        set.setAttribute("aria-label", `${(p.recordNames?.[record] ? p.recordNames[record] + " " : "")}${p.stepName}`);
        this.showLock(p, record, lock, set);
        set.classList.toggle("locked-group", this.patch.locked(p, record));
      },
      enable: () => {},
    });
    return set;
  }

  // The File waveform's sound file: its name and the button that asks for it.
  fileRow(p, recordOf) {
    const name = el("span", { class: "name" });
    const choose = el("button", { type: "button", text: p.label || "Choose..." });
    choose.addEventListener("click", () => this.hooks.onchoosefile?.(recordOf()));
    const row = el("div", { class: "file-row" }, choose, name);
    this.controls.push({
      p,
      show: () => {
        const file = this.patch.file(recordOf());
        name.textContent = file;
        choose.setAttribute("aria-label", `${p.label || "Choose..."} ${this.nameOf(p, recordOf()) || ""} ${file}`.trim());
      },
      enable: (on) => {
        choose.disabled = !on;
        row.classList.toggle("disabled", !on);
      },
    });
    return row;
  }

  // A change that ended: at once for a click, a drag let go or a typed value; BURST_END_MS after
  // the last of a run of key presses, which is one step.
  ended(stepName, byKeys) {
    clearTimeout(this.burst);
    if (!byKeys) {
      this.burst = null;
      this.hooks.onended?.(stepName);
      return;
    }
    this.burst = setTimeout(() => {
      this.burst = null;
      this.hooks.onended?.(stepName);
    }, BURST_END_MS);
  }

  // Shows every control's value in the shown records, and the desktop's enabling rules: on the
  // LFO page "Lfo:" and "Amp:" are off, the sound file only for the File waveform, Like Amp off
  // on the Amp page, and the stages off while Like Amp is ticked.
  show() {
    for (const c of this.controls) c.show();
    const osc = this.shown.oscillator, env = this.shown.envelope;
    const oscRecords = this.ofGroup("oscillator")[0].records;
    const waveform = this.byField("oscillator", "waveform");
    const fileChoice = waveform.choices.find((c) => c.name === "File");
    const likeAmp = this.byField("envelope", "likeAmp");
    const ownStages = !(env > 0 && this.patch.get(likeAmp, env) !== 0);
    for (const c of this.controls) {
      const { group, field } = c.p;
      let on = true;
      if (group === "oscillator" && osc === oscRecords - 1 && (field === "lfoDepth" || field === "amplitude")) on = false;
      if (group === "oscillator" && field === "filePath") on = !!fileChoice && this.patch.get(waveform, osc) === fileChoice.value;
      if (group === "envelope" && field === "likeAmp") on = env > 0;
      if (group === "envelope" && (field.startsWith("time[") || field.startsWith("level["))) on = ownStages;
      c.enable(on);
    }
  }
}
