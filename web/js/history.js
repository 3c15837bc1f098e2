// Undo and redo over whole states of the sound (its preset bytes and output format), a step per
// ended change, named as the desktop names its steps ("Osc 1 Frequency", "Randomize Coin").

const LIMIT = 200;  // states kept, so 199 steps can be undone; the oldest go first

export class History {
  reset(state, step) {
    this.steps = [{ state, step }];
    this.at = 0;
  }

  // A new step after the current one; the steps that were undone are gone. A state equal to the
  // current one (a slider let go where it was) is no step.
  push(state, step) {
    if (same(state, this.steps[this.at].state)) return false;
    this.steps.splice(this.at + 1);
    this.steps.push({ state, step });
    if (this.steps.length > LIMIT) this.steps.shift();
    this.at = this.steps.length - 1;
    return true;
  }

  canUndo() {
    return this.at > 0;
  }
  canRedo() {
    return this.at < this.steps.length - 1;
  }
  undoName() {
    return this.canUndo() ? this.steps[this.at].step : "";
  }
  redoName() {
    return this.canRedo() ? this.steps[this.at + 1].step : "";
  }

  // The state to show after undoing the current step, with the step's name; null at the start.
  undo() {
    if (!this.canUndo()) return null;
    const step = this.steps[this.at].step;
    this.at -= 1;
    return { state: this.steps[this.at].state, step };
  }

  redo() {
    if (!this.canRedo()) return null;
    this.at += 1;
    return { state: this.steps[this.at].state, step: this.steps[this.at].step };
  }
}

function same(a, b) {
  if (a.preset.length !== b.preset.length || a.format.some((v, i) => v !== b.format[i])) return false;
  return a.preset.every((v, i) => v === b.preset[i]);
}
