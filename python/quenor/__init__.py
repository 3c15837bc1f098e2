"""Quenor's sound-effects engine for Python: render presets, roll new ones from a seed.

    import quenor
    preset = quenor.roll("laser", 7)          # the bytes of a .SYN preset
    sound = quenor.render(preset, rate=44100)  # sound.wav: bytes, sound.samples: numpy array

The bytes are those quenor-render writes for the same preset and options. Errors are raised as
quenor.Error with the library's message; a sound made, but not as its preset means it (a sound
file it could not use, a length cut), comes with a quenor.NotAsMeant warning.
"""

import json as _json
import warnings as _warnings

import numpy as _numpy

from . import _quenor

__version__ = _quenor.version()

KINDS = ("coin", "laser", "explosion", "jump", "powerup", "hit", "blip", "any")


class Error(ValueError):
    """What the library refused, with its message ("the preset ends early")."""


class NotAsMeant(UserWarning):
    """A result made, but not all that was asked for."""


def _call(function, *args):
    try:
        code, data = function(*args)
    except ValueError as error:
        raise Error(str(error)) from None
    if code == _quenor.WARNING:
        _warnings.warn(_quenor.error_text(code), NotAsMeant, stacklevel=3)
    return data


class Sound:
    """A made sound: .wav (the WAV file's bytes), .rate, .channels, .bits, and .samples, a
    numpy array of frames x channels (uint8 for 8 bits, int16 for 16 bits, as the WAV holds
    them)."""

    def __init__(self, wav):
        self.wav = bytes(wav)
        header = self.wav[:44]
        self.channels = int.from_bytes(header[22:24], "little")
        self.rate = int.from_bytes(header[24:28], "little")
        self.bits = int.from_bytes(header[34:36], "little")
        data = int.from_bytes(header[40:44], "little")
        dtype = _numpy.int16 if self.bits == 16 else _numpy.uint8
        samples = _numpy.frombuffer(self.wav, dtype=_numpy.dtype(dtype).newbyteorder("<"),
                                    count=data // (self.bits // 8), offset=44)
        self.samples = samples.astype(dtype).reshape(-1, self.channels)

    def __repr__(self):
        return "<quenor.Sound %d frames, %d Hz, %d channel(s), %d bits>" % (
            len(self.samples), self.rate, self.channels, self.bits)


def render(preset, rate=22050, channels=2, bits=8, files=None):
    """The sound of a preset (its bytes, or its text "quenor:1:...") as quenor-render makes it
    with --rate, --channels and --bits; the preset's own output settings are ignored.

    files: the sound files (.WAV, .OSC) its File oscillators name, as a dict of name -> bytes,
    read in place of files on disk. An oscillator takes the file of its very name, else the one
    whose last name (after the last "/", "\\" or ":") is the same in any case: "C:\\SOUNDS\\BELL.WAV"
    takes files={"bell.wav": ...}. A name not given is read from disk, as quenor-render reads it."""
    if isinstance(preset, str):
        preset = from_text(preset)
    if not files:
        return Sound(_call(_quenor.render, bytes(preset), rate, channels, bits))
    given = []
    for name, data in files.items():
        if not isinstance(name, str):
            raise TypeError("a sound file's name is a str, not %s" % type(name).__name__)
        given.append((name, bytes(data)))
    return Sound(_call(_quenor.render_with_files, bytes(preset), rate, channels, bits, given))


def roll(kind, seed, rate=22050, channels=2, bits=8):
    """The preset (bytes) that quenor-render --random KIND --seed SEED draws; the output
    options judge the draws as they do there."""
    return _call(_quenor.roll, kind, seed, rate, channels, bits)


def mutate(preset, seed):
    """The preset nudged as the window's Mutate nudges it, drawn from seed."""
    return _call(_quenor.mutate, bytes(preset), seed)


def to_text(preset):
    """The preset's text, "quenor:1:..." (one line; every byte comes back from it)."""
    try:
        return _quenor.to_text(bytes(preset))
    except ValueError as error:
        raise Error(str(error)) from None


def from_text(text):
    """The preset's bytes from its text."""
    try:
        return _quenor.from_text(text)
    except ValueError as error:
        raise Error(str(error)) from None


def parameters():
    """Every parameter of a sound as a dict (key, group, kind, field, records, low, high,
    default, unit, label, stepName, accessibleName, lockable, choices ...), in the order a
    preset stores them."""
    return _json.loads(_quenor.parameters_json())["parameters"]


def value_text(key, value):
    """The text the window shows for a parameter's value: value_text("word.baseNote", 49) is
    "C#4"."""
    for parameter in parameters():
        if parameter["key"] == key:
            return _quenor.value_text(parameter["index"], value)
    raise Error("no such parameter: " + key)
