"""The Python module: the bytes quenor-render writes, for every example preset and a few
hundred rolls; sound files given as bytes; refused input as quenor.Error; two threads at once;
texts and the table."""

import io
import os
import pathlib
import struct
import subprocess
import tempfile
import threading
import warnings
import wave

import numpy
import pytest

import quenor

SOURCE = pathlib.Path(os.environ["QUENOR_SOURCE_DIR"])
RENDER = pathlib.Path(os.environ["QUENOR_BINARY_DIR"]) / "quenor-render"
PRESETS = sorted((SOURCE / "presets").glob("*.syn"))


def render_with_program(args, out):
    subprocess.run([str(RENDER), "-q", *args], check=True)
    return pathlib.Path(out).read_bytes()


@pytest.fixture
def folder():
    with tempfile.TemporaryDirectory() as path:
        yield pathlib.Path(path)


@pytest.mark.parametrize("preset", PRESETS, ids=lambda p: p.name)
def test_every_example_preset_sounds_as_quenor_render_makes_it(preset, folder):
    expected = render_with_program([str(preset), str(folder / "out.wav")], folder / "out.wav")
    sound = quenor.render(preset.read_bytes())
    assert sound.wav == expected
    assert (sound.rate, sound.channels, sound.bits) == (22050, 2, 8)
    assert sound.samples.dtype == numpy.uint8
    assert sound.samples.shape == ((len(expected) - 44) // 2, 2)
    assert sound.samples.tobytes() == expected[44:]


@pytest.mark.parametrize("rate, channels, bits", [(44100, 1, 16), (11025, 2, 16), (22050, 1, 8)])
def test_the_output_options_are_quenor_renders(rate, channels, bits, folder):
    preset = SOURCE / "presets" / "explosion.syn"
    expected = render_with_program(
        ["--rate", str(rate), "--channels", str(channels), "--bits", str(bits), str(preset),
         str(folder / "out.wav")], folder / "out.wav")
    sound = quenor.render(preset.read_bytes(), rate=rate, channels=channels, bits=bits)
    assert sound.wav == expected
    assert sound.samples.shape[1] == channels
    assert sound.samples.dtype == (numpy.int16 if bits == 16 else numpy.uint8)
    assert sound.samples.tobytes() == expected[44:]


def test_a_few_hundred_rolls_are_the_presets_and_sounds_quenor_render_draws(folder):
    count = 40  # of each of the eight kinds
    for kind in quenor.KINDS:
        subprocess.run([str(RENDER), "-q", "--random", kind, "--seed", "500", "--count",
                        str(count), "--out-dir", str(folder)], check=True)
        for seed in range(500, 500 + count):
            preset = quenor.roll(kind, seed)
            name = "%s-%d" % (kind, seed)
            assert preset == (folder / (name + ".syn")).read_bytes(), name
            assert quenor.render(preset).wav == (folder / (name + ".wav")).read_bytes(), name


@pytest.mark.parametrize("preset, message", [
    ((SOURCE / "presets" / "coin.syn").read_bytes()[:400], "the preset ends early"),
    (b"", "the preset ends early"),
    (b"RIFF....WAVEfmt ", "not a preset: it does not start with SYNTH"),
])
def test_a_refused_preset_is_an_error_with_its_message(preset, message):
    with pytest.raises(quenor.Error, match=message):
        quenor.render(preset)
    with pytest.raises(quenor.Error, match=message):
        quenor.mutate(preset, 1)


def test_a_sound_not_made_as_meant_warns_and_one_made_as_meant_does_not():
    coin = bytearray((SOURCE / "presets" / "coin.syn").read_bytes())
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        quenor.render(bytes(coin))
    # Oscillator 1 (the record at byte 9) plays a File, its waveform at 18, its path at 20.
    coin[27:29] = (4).to_bytes(2, "little")
    coin[29:41] = b"nowhere.wav\0"
    with pytest.warns(quenor.NotAsMeant, match="not as meant"):
        sound = quenor.render(bytes(coin))
    assert len(sound.samples) > 0


def test_wrong_arguments_are_errors():
    with pytest.raises(quenor.Error, match="no such kind of sound"):
        quenor.roll("thunder", 1)
    with pytest.raises(quenor.Error, match="rate, channel count or bit depth"):
        quenor.render((SOURCE / "presets" / "coin.syn").read_bytes(), rate=48000)
    with pytest.raises(quenor.Error, match="later version"):
        quenor.from_text("quenor:2:AAAA")


def test_two_threads_at_once_each_get_their_own_sounds():
    presets = [p.read_bytes() for p in PRESETS]
    alone = [quenor.render(p).wav for p in presets]
    results = [[], []]

    def work(index):
        for _ in range(3):
            for p in presets[index:] + presets[:index]:
                results[index].append(quenor.render(p).wav)

    threads = [threading.Thread(target=work, args=(i,)) for i in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for index in range(2):
        expected = (alone[index:] + alone[:index]) * 3
        assert results[index] == expected


def test_a_text_gives_back_its_preset_and_renders_as_it():
    for preset in PRESETS:
        data = preset.read_bytes()
        text = quenor.to_text(data)
        assert text.startswith("quenor:1:")
        assert quenor.from_text(text) == data
        assert quenor.render(text).wav == quenor.render(data).wav


def test_mutations_are_drawn_from_their_seed():
    coin = (SOURCE / "presets" / "coin.syn").read_bytes()
    assert quenor.mutate(coin, 3) == quenor.mutate(coin, 3)
    assert quenor.mutate(coin, 3) != coin


def test_the_parameter_table_and_the_shown_values():
    table = quenor.parameters()
    keys = [p["key"] for p in table]
    assert len(keys) == len(set(keys))
    assert [p["index"] for p in table] == list(range(len(table)))
    frequency = table[keys.index("oscillator.frequency")]
    assert (frequency["low"], frequency["high"], frequency["unit"]) == (-2400, 2400, "khz")
    assert frequency["stepNames"][1] == "Osc 2 Frequency"
    waveform = table[keys.index("oscillator.waveform")]
    assert [c["name"] for c in waveform["choices"]] == ["Tri", "Saw", "Pulse", "Noise", "File"]
    assert quenor.value_text("word.baseNote", 49) == "C#4"
    assert quenor.value_text("oscillator.pulseWidth", 50) == "+0050 %"


def square_wave():
    """A 16-bit mono WAV of 800 frames at 22050 Hz, a square wave of 20-frame halves."""
    frames = b"".join(struct.pack("<h", 12000 if (i // 20) % 2 else -12000) for i in range(800))
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(22050)
        w.writeframes(frames)
    return out.getvalue()


ORGAN = b"OSC " + struct.pack("<8i", 50, 30, 20, 10, 0, 0, 0, 0)  # harmonic levels, 36 bytes


def preset_with_files():
    """coin.syn with Osc 1 playing C:\\SOUNDS\\SQUARE.WAV and Osc 2 playing organ.osc (the
    oscillator records of 220 bytes at bytes 9 and 229: the waveform at 18, the path at 20)."""
    coin = bytearray((SOURCE / "presets" / "coin.syn").read_bytes())
    for record, name in ((9, b"C:\\SOUNDS\\SQUARE.WAV"), (229, b"organ.osc")):
        coin[record + 18:record + 20] = (4).to_bytes(2, "little")
        coin[record + 20:record + 220] = name.ljust(200, b"\0")
    return bytes(coin)


def render_beside(preset, on_disk, folder, options=()):
    """What quenor-render makes of preset with the files on_disk (name -> bytes) beside it, and
    its exit code (1: a sound file could not be used)."""
    for name, data in on_disk.items():
        (folder / name).write_bytes(data)
    (folder / "files.syn").write_bytes(preset)
    done = subprocess.run([str(RENDER), "-q", *options, str(folder / "files.syn"),
                           str(folder / "out.wav")], check=False)
    assert done.returncode in (0, 1)
    return (folder / "out.wav").read_bytes(), done.returncode


@pytest.mark.parametrize("files", [
    {"C:\\SOUNDS\\SQUARE.WAV": square_wave(), "organ.osc": ORGAN},  # the names as they stand
    {"square.wav": square_wave(), "ORGAN.OSC": ORGAN},  # their last names, in another case
    {"assets/Square.Wav": bytearray(square_wave()), "x\\organ.osc": memoryview(ORGAN)},
], ids=["as named", "last names", "under folders"])
def test_sound_files_given_as_bytes_sound_as_the_files_beside_the_preset(files, folder):
    preset = preset_with_files()
    expected, code = render_beside(preset, {"square.wav": square_wave(), "organ.osc": ORGAN},
                                   folder)
    assert code == 0
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        sound = quenor.render(preset, files=files)
    assert sound.wav == expected
    # The files are heard: without them the sound is another, made with a warning.
    with pytest.warns(quenor.NotAsMeant):
        assert quenor.render(preset).wav != expected


def test_given_sound_files_take_the_output_options_and_a_file_not_given_is_looked_for(folder):
    preset = preset_with_files()
    options = ["--rate", "44100", "--channels", "1", "--bits", "16"]
    # Only the .OSC is on disk, and only it is given: the .WAV is missing in both.
    expected, code = render_beside(preset, {"organ.osc": ORGAN}, folder, options)
    assert code == 1
    with pytest.warns(quenor.NotAsMeant):
        sound = quenor.render(preset, rate=44100, channels=1, bits=16, files={"organ.osc": ORGAN})
    assert sound.wav == expected
    assert (sound.rate, sound.channels, sound.bits) == (44100, 1, 16)


def test_refusals_are_the_same_with_sound_files():
    files = {"organ.osc": ORGAN}
    with pytest.raises(quenor.Error, match="the preset ends early"):
        quenor.render(preset_with_files()[:400], files=files)
    with pytest.raises(quenor.Error, match="rate, channel count or bit depth"):
        quenor.render(preset_with_files(), rate=48000, files=files)
    with pytest.raises(TypeError, match="name is a str"):
        quenor.render(preset_with_files(), files={b"organ.osc": ORGAN})
