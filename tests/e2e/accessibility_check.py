"""What a screen reader finds in the running window over AT-SPI: names in context, the range and
unit in descriptions, the note in the base note's name, and the results said as notifications
(after a Make, an Undo, a lock). Run by accessibility_e2e.sh inside the window's own D-Bus
session; exits non-zero with the first difference."""
import subprocess
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

LIMIT_MS = 20000


def fail(message):
    print("accessibility: " + message)
    sys.exit(1)


def walk(node):
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child)


def wait_for(predicate, what):
    """Runs the main loop until predicate() holds; fails after LIMIT_MS."""
    loop = GLib.MainLoop()
    state = {"ok": False}

    def poll():
        if predicate():
            state["ok"] = True
            loop.quit()
            return False
        return True

    def give_up():
        loop.quit()
        return False

    GLib.timeout_add(50, poll)
    timer = GLib.timeout_add(LIMIT_MS, give_up)
    loop.run()
    if state["ok"]:
        GLib.source_remove(timer)
    if not state["ok"]:
        fail("timed out waiting for %s (said: %r)" % (what, said[-5:] if "said" in globals() else []))


def find_app():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == "Quenor":
            return app
    return None


found = {}


def app_found():
    found["app"] = find_app()
    return found["app"] is not None and found["app"].get_child_count() > 0


wait_for(app_found, "the window on the accessibility bus")
app = found["app"]


def by_name(name, role=None):
    for node in walk(app):
        if node.get_name() == name and (role is None or node.get_role_name() == role):
            return node
    return None


def expect(name, role, description_part=""):
    node = by_name(name, role)
    if node is None:
        fail("no %s named %r" % (role, name))
    if description_part not in (node.get_description() or ""):
        fail("%r: description %r lacks %r" % (name, node.get_description(), description_part))
    return node


# Names in context; the unit as it is meant; the areas named.
frequency = expect("Osc 1 Frq", "slider", "-2400 to 2400 cents")
expect("Amp Env Stage 2 Time", "slider", "milliseconds")
expect("Filter L-H", "slider", "-128 is all low-pass")
expect("Base Frq, C 4", "slider", "C 0 to C 8")
expect("Osc 1 Mute", "check box", "Silences")
expect("Save preset...", "push button")
expect("Save sound...", "push button")
expect("Effect Flange", "radio button")
for area in ("OSC, oscillators and LFO", "SVF, filter", "EFX, effect"):
    if by_name(area) is None:
        fail("no area named %r" % area)
if by_name("Ready", "status bar") is None:
    fail("no status bar")

# What is said: every notification that appears, and every name change during a roll.
said, renamed = [], []


def on_event(event):
    source = event.source
    role = source.get_role_name() if source else ""
    if event.type.startswith("object:state-changed:showing") and role == "notification":
        if event.detail1:
            said.append(source.get_name())
    elif event.type.startswith("object:property-change:accessible-name"):
        if role not in ("notification", "status bar", "label"):
            renamed.append(source.get_name())


listener = Atspi.EventListener.new(on_event)
listener.register("object:state-changed:showing")
listener.register("object:property-change:accessible-name")


def key(*keys):
    # No window manager: the window is given the keyboard's focus before each key.
    window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Quenor"],
                            capture_output=True, text=True).stdout.split()
    if window:
        subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], check=False)
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)


def heard(part):
    return lambda: any(part in s for s in said)


make = expect("Make", "push button")
make.do_action(0)
wait_for(lambda: any(" ms, " in s and "Peak" in s for s in said), "the sound's facts after Make")

x2 = expect("Length x2", "check box")
x2.do_action(0)
key("ctrl+z")
wait_for(heard("Undid Length x2"), '"Undid Length x2"')

frequency.get_component_iface().grab_focus()
wait_for(lambda: frequency.get_state_set().contains(Atspi.StateType.FOCUSED), "the focus")
key("shift+F10")
wait_for(heard("Osc 1 Frq locked"), '"Osc 1 Frq locked"')
if not frequency.get_description().endswith(", locked"):
    fail("a lock is not in the description: %r" % frequency.get_description())

# A roll renames only what changed (the base note), not every control.
renamed.clear()
said.clear()
key("ctrl+1")
wait_for(lambda: any(" ms, " in s for s in said), "the rolled sound's facts")
if len(renamed) > 4:
    fail("a roll renamed %d controls: %r" % (len(renamed), renamed[:10]))

print("accessibility: names, descriptions and %d announcements as expected" % len(said))
