/* libquenor: Quenor's sound-effects engine as a C library.
 *
 * A preset (the bytes of a .SYN file, 989 bytes) becomes a WAV image, byte for byte the file that
 * `quenor-render PRESET.SYN OUT.wav` writes; a kind of sound and a seed become a preset, byte for
 * byte the one that `quenor-render --random KIND --seed S --count 1` writes. A patch handle edits
 * a sound value by value, as the window's panel does, with its locks, rolls and mutations.
 *
 * Rules for every function:
 * - Results are 0 (QUENOR_OK) or a code below; quenor_error_text() explains each. QUENOR_WARNING
 *   is positive: the result was made and handed out (free it as on success), but it is not all
 *   that was asked for (see the patch handle's messages).
 * - Memory the library hands out (WAV images, presets, texts) is freed with quenor_free().
 * - Nothing is printed. The messages the window would show in boxes are kept as text on the
 *   patch handle (quenor_patch_messages).
 * - Thread-safe: any number of threads may call at once, each with its own results; a patch
 *   handle is used by one thread at a time.
 * - Numbers, names and texts are those of the window: a value of a parameter is the number a
 *   preset stores (quenor_parameter_at() gives each one's range and meaning).
 */
#ifndef QUENOR_H
#define QUENOR_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define QUENOR_API
#elif defined(__EMSCRIPTEN__)
/* Kept and exported from a WebAssembly build (what EMSCRIPTEN_KEEPALIVE stands for). */
#define QUENOR_API __attribute__((used, visibility("default")))
#elif defined(__GNUC__)
#define QUENOR_API __attribute__((visibility("default")))
#else
#define QUENOR_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The library's version (the program's, "1.2") and the version of this interface, which grows
 * by additions only: a program built against interface N runs with any library of N or above.
 * Interface 2 added quenor_patch_set_output. */
#define QUENOR_VERSION_MAJOR 1
#define QUENOR_VERSION_MINOR 2
#define QUENOR_INTERFACE_VERSION 2
QUENOR_API const char* quenor_version(void);
QUENOR_API int quenor_interface_version(void);

/* ---- Results ---- */
enum {
  QUENOR_OK = 0,
  QUENOR_WARNING = 1,     /* made, but not as meant: see the messages */
  QUENOR_E_ARGUMENT = -1, /* a null pointer, or a rate, channel count or bit depth not offered */
  QUENOR_E_NO_MEMORY = -2,
  QUENOR_E_NOT_PRESET = -3,     /* the bytes do not start with "SYNTH" */
  QUENOR_E_LATER_VERSION = -4,  /* a preset of a later version of Quenor */
  QUENOR_E_TRUNCATED = -5,      /* the preset ends early */
  QUENOR_E_KIND = -6,           /* no such kind of sound */
  QUENOR_E_TEXT_PREFIX = -7,    /* a preset text that does not start with "quenor:1:" */
  QUENOR_E_TEXT_VERSION = -8,   /* a preset text of a later version */
  QUENOR_E_TEXT_CHARACTER = -9, /* a character no preset text holds */
  QUENOR_E_TEXT_LENGTH = -10,   /* a preset text cut or lengthened */
  QUENOR_E_PARAMETER = -11,     /* no such parameter */
  QUENOR_E_RECORD = -12,        /* no such record of the parameter's group */
  QUENOR_E_VALUE = -13,         /* a value the parameter does not take */
  QUENOR_E_NOT_LOCKABLE = -14 /* the parameter has no lock (the output format, the reserved word) */
};
/* A sentence for a result code ("the preset ends early"); never NULL. */
QUENOR_API const char* quenor_error_text(int code);

/* Frees what the library handed out; NULL is allowed. */
QUENOR_API void quenor_free(void* memory);

/* ---- Whole sounds ----
 * rate: 11025, 22050 or 44100; channels: 1 or 2; bits: 8 or 16; 0 takes quenor-render's default
 * (22050, 2, 8). A preset's own output settings are ignored, as quenor-render ignores them. */

/* The WAV image of a preset. The sound files the preset names are read from their paths, relative
 * to the current directory. On QUENOR_OK and QUENOR_WARNING (a sound file that could not be used,
 * a length cut) *wav and *wav_size are set; otherwise *wav is NULL. */
QUENOR_API int quenor_render_preset(const void* preset, size_t size, void** wav, size_t* wav_size);
QUENOR_API int quenor_render_preset_as(const void* preset, size_t size, int rate, int channels,
                                       int bits, void** wav, size_t* wav_size);

/* A new preset of a kind of sound ("coin", "laser", "explosion", "jump", "powerup", "hit",
 * "blip", "any") drawn from seed. QUENOR_WARNING: every draw stayed near-silent, the last is
 * given. The output settings are stored in the preset and judge the draws. */
QUENOR_API int quenor_roll(const char* kind, uint64_t seed, void** preset, size_t* size);
QUENOR_API int quenor_roll_as(const char* kind, uint64_t seed, int rate, int channels, int bits,
                              void** preset, size_t* size);

/* The preset nudged as the window's Mutate nudges it, drawn from seed (a preset that ends early
 * is refused). */
QUENOR_API int quenor_mutate(const void* preset, size_t size, uint64_t seed, void** mutated,
                             size_t* mutated_size);

/* ---- A preset as a line of text: "quenor:1:" and URL-safe base64 ----
 * The text gives back every byte of the preset. */
QUENOR_API int quenor_preset_to_text(const void* preset, size_t size, char** text);
QUENOR_API int quenor_text_to_preset(const char* text, void** preset, size_t* size);

/* ---- The parameters ----
 * Every value of a sound, in the order a preset stores them. A parameter lives in each record of
 * its group: "oscillator" (4 records: Osc 1, Osc 2, Osc 3, LFO), "envelope" (3: Amp, Osc,
 * Filters), "filter" (1) or "word" (1, the patch-level words). */
typedef struct quenor_parameter {
  const char* key;             /* unique, "oscillator.frequency", "word.baseNote" */
  const char* group;           /* "oscillator", "envelope", "filter", "word" */
  const char* kind;            /* "number" (a slider), "switch" (0 or 1), "choice" (a radio group),
                                  "path" (the File oscillator's sound file), "hidden" (kept, not shown) */
  const char* field;           /* the record's field: "frequency", "time[0]" */
  int records;                 /* records of the group */
  int low, high;               /* the range the window offers */
  int default_value;           /* of a new patch's first record */
  const char* unit;            /* after the number on the slider ("khz", "%"), or "" */
  const char* label;           /* the panel's text beside or on the control ("Frq:", "MUTE") */
  const char* step_name;       /* the undo step, after the record's name ("Frequency") */
  const char* accessible_name; /* a screen reader's name, after the record's name ("Frq") */
  int lockable;                /* 1 when a lock can hold the value */
  int choice_count;            /* a choice's values; 0 for the other kinds */
} quenor_parameter;

QUENOR_API int quenor_parameter_count(void);
/* The parameter at index 0 ... count - 1; NULL out of range. */
QUENOR_API const quenor_parameter* quenor_parameter_at(int index);
/* The index of a key; QUENOR_E_PARAMETER for none. */
QUENOR_API int quenor_parameter_find(const char* key);
/* A choice's value and its name on the panel ("Saw"); choice 0 ... choice_count - 1. */
QUENOR_API int quenor_parameter_choice_value(int index, int choice);
QUENOR_API const char* quenor_parameter_choice_name(int index, int choice);
/* The name of a record of the parameter's group ("Osc 2", "Filters Env"; "" for the filter and
 * the words), the undo step and the accessible name in that record ("Osc 2 Frequency",
 * "Osc 2 Frq"). NULL for a parameter or record out of range. */
QUENOR_API const char* quenor_parameter_record_name(int index, int record);
QUENOR_API const char* quenor_parameter_step_name(int index, int record);
QUENOR_API const char* quenor_parameter_accessible_name(int index, int record);
/* The text the window shows for a value: a slider's "+0050 %", "-2400 khz", the base note's
 * "C#4" (of the value as it is, also beyond the slider's range, as the window shows a preset's),
 * a choice's name, a switch's "1" when a Make reads it as on, else "0". Valid until the calling
 * thread's next call of this function; NULL for no such parameter. */
QUENOR_API const char* quenor_value_text(int index, int32_t value);
/* The whole table as one JSON text: {"version": ..., "parameters": [{"key", "group", "kind",
 * "field", "records", "low", "high", "default", "unit", "label", "stepName", "accessibleName",
 * "lockable", "choices": [{"value", "name"}], "recordNames", "stepNames", "accessibleNames"}],
 * "kinds": [...], "kindTitles": [...], "kindKeys": [...]} in the order of the indexes. Static;
 * never freed. */
QUENOR_API const char* quenor_parameters_json(void);

/* ---- The kinds of sound a roll draws, in the window's order ----
 * kind 0 ... count - 1: its name for quenor_roll ("powerup"), its title on the window's toolbar
 * and in its undo step ("Power-up"), and the digit of its window key (Ctrl+1 ... Ctrl+9; 0: it
 * has none). NULL or 0 out of range. */
QUENOR_API int quenor_kind_count(void);
QUENOR_API const char* quenor_kind_name(int kind);
QUENOR_API const char* quenor_kind_title(int kind);
QUENOR_API int quenor_kind_key(int kind);

/* ---- A patch: one sound being edited ---- */
typedef struct quenor_patch quenor_patch;

/* A new patch holds the window's new sound (and the output 22050 Hz, stereo, 8 bits); NULL when
 * memory ran out. */
QUENOR_API quenor_patch* quenor_patch_new(void);
QUENOR_API void quenor_patch_free(quenor_patch* patch);

/* The messages of the handle's last call, a line "Caption: text\n" for each box the window
 * would show ("Error: File (preset) is truncated.\n"); "" when there were none. Valid until the
 * handle's next call. */
QUENOR_API const char* quenor_patch_messages(const quenor_patch* patch);

/* Reads a preset into the patch as the window loads one: its sound values replace the patch's;
 * the output settings stay the patch's. A preset that ends early leaves what came
 * (QUENOR_E_TRUNCATED); another refused one changes nothing. */
QUENOR_API int quenor_patch_load(quenor_patch* patch, const void* preset, size_t size);
QUENOR_API int quenor_patch_load_text(quenor_patch* patch, const char* text);
/* The preset file of the patch as the window saves it, and its text. */
QUENOR_API int quenor_patch_preset(quenor_patch* patch, void** preset, size_t* size);
QUENOR_API int quenor_patch_text(quenor_patch* patch, char** text);

/* Where the patch's preset is, for its messages and for the sound files it names, which are
 * looked for as named and then in the preset's folder. NULL: "(preset)", in the current
 * directory (the default). */
QUENOR_API int quenor_patch_set_preset_path(quenor_patch* patch, const char* path);
/* The output format of the patch's renders, in which its rolls and mutations also judge their
 * draws: rate, channels and bits as for quenor_render_preset_as (0 takes quenor-render's default;
 * QUENOR_E_ARGUMENT for a value not offered, which changes nothing). The same as setting the
 * parameters "word.outputRate", "word.stereo" and "word.sixteenBit". Interface 2. */
QUENOR_API int quenor_patch_set_output(quenor_patch* patch, int rate, int channels, int bits);
/* A sound file (.WAV or .OSC) given as bytes under its name, for a host without files: a File
 * oscillator naming it (the same name, or the same last name ignoring case) takes these bytes and
 * reads no file. The bytes are copied; a name given again replaces its bytes. */
QUENOR_API int quenor_patch_add_sound_file(quenor_patch* patch, const char* name, const void* bytes,
                                           size_t size);

/* A value by parameter and record. Set takes a number within low ... high, a switch's 0 or 1, a
 * choice's value, any value for the hidden word (QUENOR_E_VALUE otherwise); a path is set with
 * quenor_patch_set_file. */
QUENOR_API int quenor_patch_get(const quenor_patch* patch, int index, int record, int32_t* value);
QUENOR_API int quenor_patch_set(quenor_patch* patch, int index, int record, int32_t value);
/* An oscillator record's sound file name (at most 199 bytes are kept). The get's text is valid
 * until the handle's next call. */
QUENOR_API const char* quenor_patch_file(quenor_patch* patch, int record);
QUENOR_API int quenor_patch_set_file(quenor_patch* patch, int record, const char* name);

/* Locks keep a value out of rolls and mutations (the sound file goes with its waveform). */
QUENOR_API int quenor_patch_lock(quenor_patch* patch, int index, int record, int locked);
/* 1 locked, 0 not, or a negative code. */
QUENOR_API int quenor_patch_locked(const quenor_patch* patch, int index, int record);

/* A new sound of a kind drawn from seed, or a nudge of the sound drawn from seed, as the window's
 * Randomize and Mutate: the locked values stay; each draw is judged in the patch's output format.
 * A new patch without locks rolls the preset quenor_roll gives. QUENOR_WARNING: every draw
 * stayed near-silent; the last is kept. */
QUENOR_API int quenor_patch_roll(quenor_patch* patch, const char* kind, uint64_t seed);
QUENOR_API int quenor_patch_mutate(quenor_patch* patch, uint64_t seed);

/* The WAV image of the patch in its output format, as the window's Make makes it. QUENOR_WARNING
 * as for quenor_render_preset. */
QUENOR_API int quenor_patch_render(quenor_patch* patch, void** wav, size_t* wav_size);

/* The wave views of the sound the handle's last quenor_patch_render made, as the window draws
 * them: channel 0 (the upper view) or 1, QUENOR_WAVE_COLUMNS columns of the lowest, highest and
 * middle sample value of the frames each covers (column 0: the trace's start), read from the
 * 44100 Hz stereo sound before its output conversion, on the unsigned 16-bit scale (32768 is
 * silence); written to columns as low, high, mid for each column (3 x QUENOR_WAVE_COLUMNS values).
 * QUENOR_E_ARGUMENT for another channel or before the first render. */
#define QUENOR_WAVE_COLUMNS 416
QUENOR_API int quenor_patch_wave(const quenor_patch* patch, int channel, uint16_t* columns);

#ifdef __cplusplus
}
#endif

#endif /* QUENOR_H */
