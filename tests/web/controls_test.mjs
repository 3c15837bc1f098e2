// The panel, the history and the keys as a user meets them: tabs by mouse and arrow keys name
// and enable what they show, locks by button, L and right-click, undo and redo with their steps'
// names, and the desktop's keys.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { checkBuilt, launch, listen, openPage, pressRun, serveSite } from "./support.mjs";

let site, browser;

before(async () => {
  checkBuilt();
  site = await serveSite();
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await site?.close();
});

const makes = (page) => page.evaluate(() => Number(document.body.dataset.makes || 0));
const madeAfter = (page, count) => page.waitForFunction((n) => Number(document.body.dataset.makes || 0) > n, count);
// Runs what a user does and waits for the Make it ends in.
async function made(page, action) {
  const count = await makes(page);
  await action();
  await madeAfter(page, count);
}
const selected = (page, list) =>
  page.getByRole("tablist", { name: list }).getByRole("tab", { selected: true }).textContent();
const titles = (page) => page.evaluate(() => ({
  undo: document.getElementById("undo").disabled ? null : document.getElementById("undo").title,
  redo: document.getElementById("redo").disabled ? null : document.getElementById("redo").title,
}));

test("the tabs show, name and enable each oscillator's and envelope's controls", async () => {
  const { page, context } = await openPage(browser, site.url);
  assert.equal(await selected(page, "Oscillator"), "Osc 1");
  // A Saw has no sound file to choose.
  assert.equal(await page.getByRole("button", { name: /^Choose\.\.\. Osc 1/ }).isDisabled(), true);
  await page.getByRole("tab", { name: "Osc 2" }).click();
  assert.equal(await selected(page, "Oscillator"), "Osc 2");
  const frq = page.getByRole("slider", { name: "Osc 2 Frq", exact: true });
  // A change on this tab is Osc 2's, and its undo step says so.
  await frq.focus();
  await made(page, () => page.keyboard.press("ArrowRight"));
  assert.deepEqual(await titles(page), { undo: "Undo Osc 2 Frequency (Ctrl+Z)", redo: null });
  // Arrow keys move between the tabs, round from the first to the last.
  await page.getByRole("tab", { name: "Osc 2" }).focus();
  for (const [key, want] of [["ArrowLeft", "Osc 1"], ["ArrowLeft", "LFO"], ["ArrowRight", "Osc 1"], ["ArrowRight", "Osc 2"]]) {
    await page.keyboard.press(key);
    assert.equal(await selected(page, "Oscillator"), want, key);
    assert.equal(await page.evaluate(() => document.activeElement.textContent), want, key);
  }
  // The LFO has no Lfo depth or amplitude of its own; Osc 3 has both.
  for (const [tab, disabled] of [["LFO", true], ["Osc 3", false]]) {
    await page.getByRole("tab", { name: tab }).click();
    for (const name of ["Lfo", "Amp"]) {
      assert.equal(await page.getByRole("slider", { name: `${tab} ${name}`, exact: true }).isDisabled(), disabled, `${tab} ${name}`);
    }
  }

  // Like Amp: off on the Amp envelope's page; on the others, ticked, it takes the stages off.
  assert.equal(await page.getByRole("checkbox", { name: "Amp Env Like Amp" }).isDisabled(), true);
  await page.getByRole("tab", { name: "Osc Env" }).click();
  const like = page.getByRole("checkbox", { name: "Osc Env Like Amp" });
  const stage = page.getByRole("slider", { name: "Osc Env Stage 1 Time" });
  const ticked = await like.isChecked();
  assert.equal(await stage.isDisabled(), ticked);
  for (const tick of [!ticked, ticked]) {
    await made(page, () => like.setChecked(tick));
    assert.equal(await like.isChecked(), tick);
    assert.equal(await stage.isDisabled(), tick);
  }
  await context.close();
});

test("a lock is taken and given back by its button, L and a right-click", async () => {
  const { page, context } = await openPage(browser, site.url);
  const cut = page.getByRole("slider", { name: "Filter Cut" });
  const lock = page.getByRole("button", { name: "Lock Filter Cut" });
  const pressed = () => lock.getAttribute("aria-pressed");
  await cut.focus();
  await page.keyboard.press("l");
  assert.equal(await pressed(), "true");
  await page.keyboard.press("L");
  assert.equal(await pressed(), "false");
  // A right-click locks instead of opening the browser's menu.
  await page.evaluate(() => window.addEventListener("contextmenu", (e) => (window.menuShut = e.defaultPrevented)));
  await cut.click({ button: "right" });
  assert.equal(await pressed(), "true");
  assert.equal(await page.evaluate(() => window.menuShut), true);
  await lock.click();
  assert.equal(await pressed(), "false");
  await context.close();
});

test("undo and redo take back and bring back whole steps, named in their tips", async () => {
  const { page, context } = await openPage(browser, site.url, { clock: true });
  const cut = page.getByRole("slider", { name: "Filter Cut" });
  assert.deepEqual(await titles(page), { undo: null, redo: null });
  // Moved and moved back in one run of keys: no step.
  await cut.focus();
  await pressRun(page, "ArrowRight", "ArrowLeft");
  assert.deepEqual(await titles(page), { undo: null, redo: null });
  // Each run of key presses is one step.
  const start = await cut.inputValue();
  await pressRun(page, "ArrowRight");
  await pressRun(page, "ArrowRight", "ArrowRight");
  assert.deepEqual(await titles(page), { undo: "Undo Cut-off (Ctrl+Z)", redo: null });
  await made(page, () => page.keyboard.press("Control+z"));
  assert.equal(Number(await cut.inputValue()), Number(start) + 1);
  assert.equal(await page.textContent("#status"), "Undo Cut-off");
  assert.deepEqual(await titles(page), { undo: "Undo Cut-off (Ctrl+Z)", redo: "Redo Cut-off (Ctrl+Shift+Z)" });
  await made(page, () => page.keyboard.press("Control+y"));
  assert.equal(Number(await cut.inputValue()), Number(start) + 3);
  assert.equal(await page.textContent("#status"), "Redo Cut-off");
  // A new change after an undo drops the undone step.
  await made(page, () => page.keyboard.press("Control+z"));
  await pressRun(page, "End");
  assert.equal(await cut.inputValue(), "255");
  assert.deepEqual(await titles(page), { undo: "Undo Cut-off (Ctrl+Z)", redo: null });
  await made(page, () => page.keyboard.press("Control+z"));
  await made(page, () => page.keyboard.press("Control+z"));
  assert.equal(await cut.inputValue(), start);
  assert.deepEqual(await titles(page), { undo: null, redo: "Redo Cut-off (Ctrl+Shift+Z)" });

  // The history keeps 200 states, the oldest going first: after 201 Mutates, 199 undos reach
  // the oldest one kept.
  await page.evaluate(() => {
    for (let i = 0; i < 201; ++i) document.getElementById("mutate").click();
  });
  const undone = await page.evaluate(() => {
    const undo = document.getElementById("undo");
    let n = 0;
    while (!undo.disabled) {
      undo.click();
      ++n;
    }
    return n;
  });
  assert.equal(undone, 199);
  await context.close();
});

test("the desktop's keys: Space on a slider plays, Ctrl+M makes, Ctrl+S saves, Ctrl+E exports", async () => {
  const { page, context } = await openPage(browser, site.url, { init: listen });
  const heard = () => page.evaluate(() => window.heard.length);
  await page.getByRole("slider", { name: "Filter Cut" }).focus();
  let n = await heard();
  await page.keyboard.press("Space");
  await page.waitForFunction((n) => window.heard.length > n, n);
  n = await heard();
  await made(page, () => page.keyboard.press("Control+m"));
  await page.waitForFunction((n) => window.heard.length > n, n);
  for (const [key, name] of [["Control+s", "quenor.syn"], ["Control+e", "quenor.wav"]]) {
    const [file] = await Promise.all([page.waitForEvent("download"), page.keyboard.press(key)]);
    assert.equal(file.suggestedFilename(), name, key);
  }
  await context.close();
});
