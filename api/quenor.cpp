// The C interface over the core. Every call makes its sound on a sample buffer of its own, with
// its reports going to a sink of its own on the calling thread (ThreadSinkScope), so calls on
// several threads never share state. Nothing here decides what a sound is: the presets, rolls
// and renders are the core's, through the same functions quenor-render calls.
#include "api/quenor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "notify/message_lines.h"
#include "output/wave_columns.h"
#include "patch/headless.h"
#include "patch/parameters.h"
#include "patch/preset_file.h"
#include "patch/preset_text.h"
#include "patch/randomize.h"
#include "patch/synth.h"
#include "patch/value_text.h"

using namespace quenor;

// A sound being edited: the Patch, its locks, the sound files given as bytes and where its
// preset is.
struct quenor_patch {
  // The sound itself. Rolls and mutations work on a copy inside a Synth and come back through
  // takeSound; loads and the setters write here directly.
  Patch patch;
  PatchLocks locks;
  // A Synth started by startSynth points at this container instead of copying it, so the handle
  // has to outlive that Synth.
  NamedSoundFiles files;
  // The path used in messages and given to the Synth. It is separate from patch.presetPath, which
  // takeSound leaves as it was, and its first value must stay equal to DEFAULT_PRESET_NAME.
  std::string presetPath = "(preset)";
  std::string messages;              // the last call's
  std::string file;                  // quenor_patch_file's text
  std::vector<WaveColumn> waves[2];  // the wave views of the last render
};

namespace {

// The name a render without a handle loads under, and what quenor_patch_set_preset_path goes back
// to for a null or empty path.
constexpr const char* DEFAULT_PRESET_NAME = "(preset)";

// Runs a call's body with nothing thrown across the C boundary.
template <class Body>
int guarded(Body body) {
  // The body hands back its own result code. An exception thrown by an allocation, by handOut or
  // by the core ends here, since it must not unwind into a C caller.
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return QUENOR_E_NO_MEMORY;
  } catch (...) {
    return QUENOR_E_NO_MEMORY;
  }
}

// A copy in memory the caller frees with quenor_free.
void* handOut(std::span<const uint8_t> bytes) {
  // An empty result still asks for one byte: malloc(0) may return null, which the next line would
  // take for a lack of memory.
  void* out = std::malloc(bytes.empty() ? 1 : bytes.size());
  // Thrown so that guarded turns it into QUENOR_E_NO_MEMORY; a caller of handOut or handOutText
  // therefore has to run inside guarded.
  if (!out) throw std::bad_alloc();
  if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
  return out;
}
char* handOutText(const std::string& text) {
  // One byte more than the text for the closing NUL, which the copy below takes along from
  // c_str().
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (!out) throw std::bad_alloc();
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

// A view, not a copy: it holds only as long as the caller's memory does. Null with size 0 gives an
// empty span.
std::span<const uint8_t> bytesOf(const void* data, std::size_t size) {
  return {static_cast<const uint8_t*>(data), size};
}

// The output format of rate, channels and bits (0: quenor-render's defaults); false for a value
// it does not offer.
bool outputChoiceOf(int rate, int channels, int bits, OutputChoice& out) {
  // Starts from the defaults, so rate 0 needs no more than to leave outputRate alone. The struct
  // is reset even when a value is then refused, so callers use it only after true.
  out = OutputChoice();
  switch (rate) {
    case 0:
      break;
    case 11025:
      // The parameter named rate does not hide the namespace here, because a name before :: is
      // looked up among namespaces and types only.
      out.outputRate = rate::HZ_11025;
      break;
    case 22050:
      out.outputRate = rate::HZ_22050;
      break;
    case 44100:
      out.outputRate = rate::HZ_44100;
      break;
    default:
      return false;
  }
  if (channels != 0 && channels != 1 && channels != 2) return false;
  if (bits != 0 && bits != 8 && bits != 16) return false;
  // Both 0 and 2 mean stereo, and below both 0 and 8 mean eight bits. For example rate 44100,
  // channels 1, bits 0 gives 44100 Hz, mono, 8 bits.
  out.stereo = channels != 1;
  out.sixteenBit = bits == 16;
  return true;
}

int codeOf(Synth::LoadResult::Failure failure) {
  using Failure = Synth::LoadResult::Failure;
  switch (failure) {
    case Failure::NotPreset:
      return QUENOR_E_NOT_PRESET;
    case Failure::LaterVersion:
      return QUENOR_E_LATER_VERSION;
    case Failure::Truncated:
      return QUENOR_E_TRUNCATED;
    // These have no code of their own and come out as QUENOR_E_ARGUMENT. The caller asks only
    // after loaded() was false.
    case Failure::None:
    case Failure::SaveFailed:
    case Failure::Unreadable:
      break;
  }
  return QUENOR_E_ARGUMENT;
}

int codeOf(PresetRead read) {
  switch (read) {
    case PresetRead::Complete:
      return QUENOR_OK;
    case PresetRead::WrongMagic:
      return QUENOR_E_NOT_PRESET;
    case PresetRead::LaterVersion:
      return QUENOR_E_LATER_VERSION;
    // A preset cut in its header and one cut in its body give the same code; the C interface does
    // not tell them apart.
    case PresetRead::ShortHeader:
    case PresetRead::ShortBody:
      break;
  }
  return QUENOR_E_TRUNCATED;
}

int codeOf(PresetTextProblem problem) {
  switch (problem) {
    case PresetTextProblem::None:
      return QUENOR_OK;
    case PresetTextProblem::WrongPrefix:
      return QUENOR_E_TEXT_PREFIX;
    case PresetTextProblem::LaterVersion:
      return QUENOR_E_TEXT_VERSION;
    case PresetTextProblem::BadCharacter:
      return QUENOR_E_TEXT_CHARACTER;
    case PresetTextProblem::WrongLength:
      break;
  }
  return QUENOR_E_TEXT_LENGTH;
}

// The WAV image the Synth holds.
void handOutSound(const Synth& synth, void** wav, std::size_t* wavSize) {
  // The image lies in the Synth's own buffer and goes away with it, so it is copied before the
  // call returns. The size is written after the copy, so a failed allocation leaves it untouched.
  const Renderer& r = synth.renderer;
  *wav = handOut({r.imageBase, r.imageSize()});
  *wavSize = r.imageSize();
}

// The preset file of a Patch.
void handOutPreset(const Patch& patch, void** preset, std::size_t* size) {
  const std::vector<uint8_t> bytes = encodePreset(patch);
  *preset = handOut(bytes);
  *size = bytes.size();
}

// A Synth on a sample buffer of its own (on the heap, as the Renderer's tables are large).
struct OwnSynth {
  // Declared before the Synth because members are built in this order: the Synth is given the
  // buffer's bytes when it is made, and is destroyed before them.
  SampleBuffer buffer;
  Synth synth{buffer.bytes()};
};
std::unique_ptr<OwnSynth> ownSynth() { return std::make_unique<OwnSynth>(); }

// Sets the Synth up with a copy of the handle's sound, so nothing the Synth does reaches the
// handle until takeSound is called; a render never calls it.
void startSynth(Synth& synth, const quenor_patch& p) {
  synth.patch = p.patch;
  // Clears any observer on the Synth's Patch, so that work on this private copy does not notify
  // one set elsewhere.
  synth.patch.setObserver(nullptr);
  synth.patch.presetPath = p.presetPath;
  // Null when no files were given, otherwise a pointer into the handle, which must not be freed
  // while the Synth works.
  synth.soundFiles = p.files.empty() ? nullptr : &p.files;
}

// The Patch back from a Synth that rolled, keeping the handle's own document state.
void takeSound(quenor_patch& p, const Synth& synth) {
  // startSynth put the handle's presetPath into the Synth's Patch, and the assignment below would
  // bring it back. The Patch's own path is saved first and restored after.
  const std::string path = p.patch.presetPath;
  p.patch = synth.patch;
  p.patch.setObserver(nullptr);
  p.patch.presetPath = path;
}

// C callers size their arrays by the header's number, so a change of the core's view width has to
// stop the build until the header follows.
static_assert(QUENOR_WAVE_COLUMNS == WAVE_VIEW_COLUMNS);

// A render's messages and, as a window's sink, its wave views, kept on the handle.
class WaveLines : public MessageLines {
 public:
  explicit WaveLines(quenor_patch& patch) : patch_(patch) {}
  bool showsWaves() const override { return true; }
  void waveDrawn(int channel, const std::vector<WaveColumn>& columns) override {
    // The handle has two slots, so another channel number is ignored instead of writing past the
    // array. The columns are copied and stay until a later render replaces them.
    if (channel == 0 || channel == 1) patch_.waves[channel] = columns;
  }

 private:
  quenor_patch& patch_;
};

// Written in the same "Caption: text" line form as the core's messages, because rollHandle appends
// it to their text.
std::string dudWarning(const RollResult& rolled) {
  return "Warning: near-silent or audible for less than " + std::to_string(MIN_AUDIBLE_MS) +
         " ms in every one of " + std::to_string(rolled.draws) + " draws; the last one is kept\n";
}

// A roll or mutation of the handle's patch on its own Synth: the discarded draws say nothing;
// when they did, the kept draw is made once more for its own messages.
template <class Roll>
int rollHandle(quenor_patch& p, Roll roll) {
  p.messages.clear();
  // Declared before the sink and its scope, so at the end the scope goes first, then the sink,
  // then the Synth: the thread's sink is never left pointing at a destroyed object.
  const auto own = ownSynth();
  startSynth(own->synth, p);
  MessageLines lines;
  ThreadSinkScope scope(&lines);
  const SeedRoll rolled = roll(own->synth);
  if (rolled.said) own->synth.make();
  // Taken over even when every draw was a dud, so the handle then holds the last draw and the call
  // returns QUENOR_WARNING, not an error.
  takeSound(p, own->synth);
  p.messages = lines.text();
  if (rolled.result.dud) p.messages += dudWarning(rolled.result);
  // Two things lead to the warning: no draw was loud enough, or an error was shown on the way. The
  // handle has a new sound in either case, which is why callers go on and hand out the preset.
  return rolled.result.dud || lines.errorShown() ? QUENOR_WARNING : QUENOR_OK;
}

// Takes null as no kind, so that soundKindNamed is never given a null pointer.
std::optional<SoundKind> kindOf(const char* kind) {
  if (!kind) return std::nullopt;
  return soundKindNamed(kind);
}

// ---- The parameter table's names, made once.

const char* groupName(ParamGroup g) {
  switch (g) {
    case ParamGroup::Oscillator:
      return "oscillator";
    case ParamGroup::Envelope:
      return "envelope";
    case ParamGroup::Filter:
      return "filter";
    case ParamGroup::Word:
      break;
  }
  return "word";
}

const char* kindName(ParamKind k) {
  switch (k) {
    case ParamKind::Number:
      return "number";
    case ParamKind::Switch:
      return "switch";
    case ParamKind::Choice:
      return "choice";
    case ParamKind::Path:
      return "path";
    case ParamKind::Hidden:
      break;
  }
  return "hidden";
}

// The size of the name arrays below. It must be at least the largest recordsOf of a group, as
// table() fills the arrays by that count without a check; the oscillators use all four.
constexpr int MOST_RECORDS = 4;

struct ParameterNames {
  std::string key;
  std::string recordNames[MOST_RECORDS];
  std::string stepNames[MOST_RECORDS];
  std::string accessibleNames[MOST_RECORDS];
};

// Rows hold pointers into the key strings of names, so a Table must not be moved or copied, nor
// its names changed, once the rows are filled.
struct Table {
  ParameterNames names[PARAM_COUNT];
  quenor_parameter rows[PARAM_COUNT];
  std::string json;
};

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Handled before the control characters and with the character itself kept, so a"b comes out
    // as "a\"b".
    if (c == '"' || c == '\\') {
      out += '\\';
      // The cast matters where char is signed: a byte of 0x80 or above would be negative, pass the
      // test for less than 0x20 and be escaped wrongly.
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      // The longest text is a backslash, u and four digits, six characters and a NUL, which fits
      // in eight.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Joins the first n texts into an array with a comma before each but the first; n of 0 gives "[]".
std::string jsonStrings(const std::string* texts, int n) {
  std::string out = "[";
  for (int i = 0; i < n; ++i) out += (i ? ", " : "") + jsonString(texts[i]);
  return out + "]";
}

// Reads the finished rows and names, so table() calls it last. The numbers and names in the text
// are therefore the ones quenor_parameter_at gives.
void writeJson(Table& t) {
  std::string& j = t.json;
  j = "{\"version\": " +
      jsonString(std::to_string(QUENOR_VERSION_MAJOR) + "." +
                 std::to_string(QUENOR_VERSION_MINOR)) +
      ",\n \"textPrefix\": " +
      jsonString(std::string(PRESET_TEXT_PREFIX) + std::to_string(PRESET_TEXT_VERSION) + ":") +
      ",\n \"kinds\": [";
  // Used for the names, titles and keys in turn. All three walk SOUND_KINDS in the same order, so
  // one position means the same kind in each array.
  const auto kindList = [&j](auto text) {
    bool first = true;
    for (SoundKind kind : SOUND_KINDS) {
      j += (first ? "" : ", ") + text(kind);
      first = false;
    }
  };
  kindList([](SoundKind k) { return jsonString(soundKindName(k)); });
  j += "],\n \"kindTitles\": [";
  kindList([](SoundKind k) { return jsonString(soundKindTitle(k)); });
  j += "],\n \"kindKeys\": [";
  kindList([](SoundKind k) { return std::to_string(soundKindKey(k)); });
  j += "],\n \"parameters\": [\n";
  for (int i = 0; i < PARAM_COUNT; ++i) {
    const Parameter& p = PARAMETERS[i];
    const quenor_parameter& row = t.rows[i];
    const ParameterNames& n = t.names[i];
    j += "  {\"index\": " + std::to_string(i) + ", \"key\": " + jsonString(row.key) +
         ", \"group\": " + jsonString(row.group) + ", \"kind\": " + jsonString(row.kind) +
         ", \"field\": " + jsonString(row.field) + ", \"records\": " + std::to_string(row.records) +
         ", \"low\": " + std::to_string(row.low) + ", \"high\": " + std::to_string(row.high) +
         ", \"default\": " + std::to_string(row.default_value) +
         ", \"unit\": " + jsonString(row.unit) + ", \"label\": " + jsonString(row.label) +
         ", \"stepName\": " + jsonString(row.step_name) +
         ", \"accessibleName\": " + jsonString(row.accessible_name) +
         ", \"lockable\": " + (row.lockable ? "true" : "false") + ", \"choices\": [";
    // The choices come from PARAMETERS, as a row keeps only how many there are. A parameter
    // without choices gets an empty array.
    for (std::size_t c = 0; c < p.choices.size(); ++c)
      j += (c ? ", " : "") + std::string("{\"value\": ") + std::to_string(p.choices[c].value) +
           ", \"name\": " + jsonString(p.choices[c].name) + "}";
    // Only the group's own records are written: a filter parameter has one name in each array,
    // although ParameterNames has room for four.
    j += "], \"recordNames\": " + jsonStrings(n.recordNames, row.records) +
         ", \"stepNames\": " + jsonStrings(n.stepNames, row.records) +
         ", \"accessibleNames\": " + jsonStrings(n.accessibleNames, row.records) + "}" +
         (i + 1 < PARAM_COUNT ? ",\n" : "\n");
  }
  j += " ]}\n";
}

// Builds the table on the first call. The language lets one thread run the initializer while
// others wait, and a build that throws is tried again on the next call. Callers must catch what it
// throws or make sure it was built before.
const Table& table() {
  static const Table* const made = [] {
    // Kept on the heap and never deleted, so the pointers handed to C callers stay valid until the
    // process ends, also while static objects are destroyed.
    auto* t = new Table;
    for (int i = 0; i < PARAM_COUNT; ++i) {
      const Parameter& p = PARAMETERS[i];
      ParameterNames& n = t->names[i];
      // Stored before the row is made, because the row keeps this string's c_str(). The key joins
      // group and field, as in "word.baseNote".
      n.key = std::string(groupName(p.group)) + "." + p.field;
      const int records = recordsOf(p.group);
      for (int r = 0; r < records; ++r) {
        n.recordNames[r] = recordName(p.group, r);
        n.stepNames[r] = stepNameOf(p.key, r);
        n.accessibleNames[r] = accessibleNameOf(p.key, r);
      }
      t->rows[i] = quenor_parameter{n.key.c_str(),
                                    groupName(p.group),
                                    kindName(p.kind),
                                    p.field,
                                    records,
                                    p.low,
                                    p.high,
                                    p.defaultValue,
                                    p.unit,
                                    p.label,
                                    p.stepName,
                                    p.accessibleName,
                                    lockableOf(p.key, 0).has_value() ? 1 : 0,
                                    static_cast<int>(p.choices.size())};
    }
    writeJson(*t);
    return t;
  }();
  return *made;
}

// Has to hold before PARAMETERS, the rows or the names are indexed, as none of those accesses
// checks the index.
bool validIndex(int index) { return index >= 0 && index < PARAM_COUNT; }

// QUENOR_OK when the parameter and record exist.
int checkPlace(int index, int record) {
  // The index is checked first because the record's limit is read from that parameter's group.
  // With both wrong the caller gets QUENOR_E_PARAMETER.
  if (!validIndex(index)) return QUENOR_E_PARAMETER;
  if (record < 0 || record >= recordsOf(PARAMETERS[index].group)) return QUENOR_E_RECORD;
  return QUENOR_OK;
}

// Tells whether quenor_patch_set may store a value. A path takes no number at all, so it always
// ends in false.
bool takes(const Parameter& p, int32_t value) {
  switch (p.kind) {
    case ParamKind::Number:
      // Low may be the larger end of a range, so the two are sorted first: with low 100 and high
      // 0, the value 50 is taken and 101 is not.
      return value >= std::min(p.low, p.high) && value <= std::max(p.low, p.high);
    case ParamKind::Switch:
      return value == 0 || value == 1;
    case ParamKind::Choice:
      // Compared with each listed value, not with low and high, so a number lying between two
      // choices is refused.
      for (const Choice& c : p.choices)
        if (c.value == value) return true;
      return false;
    case ParamKind::Hidden:
      // The hidden value has no range of its own here, just that of a signed 16-bit word, -32768
      // to 32767.
      return value >= INT16_MIN && value <= INT16_MAX;
    case ParamKind::Path:
      break;
  }
  return false;
}

}  // namespace

extern "C" {

// Written out by hand, while the JSON builds its version from QUENOR_VERSION_MAJOR and
// QUENOR_VERSION_MINOR; a new version has to change both.
const char* quenor_version(void) { return "1.2"; }

int quenor_interface_version(void) { return QUENOR_INTERFACE_VERSION; }

// Returns string literals, which are not freed. The list of kinds and the "quenor:1:" prefix are
// written into the texts, so a new kind or text version needs a change here too.
const char* quenor_error_text(int code) {
  switch (code) {
    case QUENOR_OK:
      return "done";
    case QUENOR_WARNING:
      return "done, but not as meant: a sound file could not be used, the sound was cut to the "
             "longest the buffer holds, or every draw stayed near-silent (see the messages)";
    case QUENOR_E_ARGUMENT:
      return "a null pointer, or a rate, channel count or bit depth that is not offered "
             "(11025, 22050 or 44100 Hz; 1 or 2 channels; 8 or 16 bits)";
    case QUENOR_E_NO_MEMORY:
      return "out of memory";
    case QUENOR_E_NOT_PRESET:
      return "not a preset: it does not start with SYNTH";
    case QUENOR_E_LATER_VERSION:
      return "the preset is from a later version of Quenor";
    case QUENOR_E_TRUNCATED:
      return "the preset ends early";
    case QUENOR_E_KIND:
      return "no such kind of sound: coin, laser, explosion, jump, powerup, hit, blip or any";
    case QUENOR_E_TEXT_PREFIX:
      return "not a preset text: it does not start with quenor:1:";
    case QUENOR_E_TEXT_VERSION:
      return "the preset text is from a later version of Quenor";
    case QUENOR_E_TEXT_CHARACTER:
      return "the preset text holds a character that no preset text has";
    case QUENOR_E_TEXT_LENGTH:
      return "the preset text is cut or lengthened";
    case QUENOR_E_PARAMETER:
      return "no such parameter";
    case QUENOR_E_RECORD:
      return "no such record of the parameter's group";
    case QUENOR_E_VALUE:
      return "a value the parameter does not take";
    case QUENOR_E_NOT_LOCKABLE:
      return "the parameter has no lock";
    default:
      break;
  }
  return "unknown result code";
}

// For memory from handOut and handOutText, which use malloc. Names, the JSON and a handle's texts
// are not to be passed here, and a handle itself goes to quenor_patch_free.
void quenor_free(void* memory) { std::free(memory); }

int quenor_render_preset(const void* preset, size_t size, void** wav, size_t* wav_size) {
  return quenor_render_preset_as(preset, size, 0, 0, 0, wav, wav_size);
}

int quenor_render_preset_as(const void* preset, size_t size, int rate, int channels, int bits,
                            void** wav, size_t* wav_size) {
  // Cleared before any check, so that each failing return below leaves null in *wav.
  if (wav) *wav = nullptr;
  OutputChoice output;
  // Null bytes are accepted with size 0 and go on to the loader as an empty preset. The null test
  // of wav_size matters because handOutSound writes through it without asking.
  if (!wav || !wav_size || (!preset && size > 0) || !outputChoiceOf(rate, channels, bits, output))
    return QUENOR_E_ARGUMENT;
  return guarded([&]() -> int {
    // As quenor-render loads a preset: the loader takes the bytes with the output chosen.
    const auto bytes = bytesOf(preset, std::min(size, PRESET_FILE_BYTES));
    // The loader is given a vector, so the caller's bytes are copied, at most PRESET_FILE_BYTES of
    // them; anything after that is ignored.
    const std::vector<uint8_t> read(bytes.begin(), bytes.end());
    const auto own = ownSynth();
    setOutput(own->synth.patch, output);
    MessageLines lines;
    ThreadSinkScope scope(&lines);
    const Synth::LoadResult loaded = own->synth.loadPresetReporting(DEFAULT_PRESET_NAME, &read);
    // Returns before anything is handed out, so *wav is still null and the caller has nothing to
    // free.
    if (!loaded.loaded()) return codeOf(loaded.failure);
    handOutSound(own->synth, wav, wav_size);
    return lines.errorShown() ? QUENOR_WARNING : QUENOR_OK;
  });
}

int quenor_roll(const char* kind, uint64_t seed, void** preset, size_t* size) {
  return quenor_roll_as(kind, seed, 0, 0, 0, preset, size);
}

int quenor_roll_as(const char* kind, uint64_t seed, int rate, int channels, int bits, void** preset,
                   size_t* size) {
  if (preset) *preset = nullptr;
  OutputChoice output;
  if (!preset || !size || !kind || !outputChoiceOf(rate, channels, bits, output))
    return QUENOR_E_ARGUMENT;
  // A null kind was refused above as an argument error, so an empty result here means a name that
  // is not known.
  const auto k = kindOf(kind);
  if (!k) return QUENOR_E_KIND;
  return guarded([&]() -> int {
    // A fresh handle for this one call: it has no locks, and its Patch is a new one.
    quenor_patch p;
    // Set before the roll, because draws are judged in this format and the preset handed out
    // stores it.
    setOutput(p.patch, output);
    const int code =
        rollHandle(p, [&](Synth& synth) { return rollSeed(synth, *k, seed, p.locks); });
    handOutPreset(p.patch, preset, size);
    return code;
  });
}

int quenor_mutate(const void* preset, size_t size, uint64_t seed, void** mutated,
                  size_t* mutated_size) {
  if (mutated) *mutated = nullptr;
  if (!mutated || !mutated_size || (!preset && size > 0)) return QUENOR_E_ARGUMENT;
  return guarded([&]() -> int {
    quenor_patch p;
    const int read = quenor_patch_load(&p, preset, size);
    // Stricter than quenor_patch_load needs to be: a preset that ends early has already filled
    // part of p, and stopping here keeps that half-read sound from being mutated.
    if (read != QUENOR_OK) return read;
    const int code = quenor_patch_mutate(&p, seed);
    // Only negative codes stop the call. QUENOR_WARNING is 1, so a near-silent result is still
    // handed out and the warning is returned with it.
    if (code < 0) return code;
    handOutPreset(p.patch, mutated, mutated_size);
    return code;
  });
}

int quenor_preset_to_text(const void* preset, size_t size, char** text) {
  if (text) *text = nullptr;
  // Too many bytes are refused, not cut as a render cuts them, since the text has to give back
  // each byte it was made from.
  if (!text || (!preset && size > 0) || size > PRESET_TEXT_MAX_BYTES) return QUENOR_E_ARGUMENT;
  return guarded([&]() -> int {
    *text = handOutText(presetText(bytesOf(preset, size)));
    return QUENOR_OK;
  });
}

int quenor_text_to_preset(const char* text, void** preset, size_t* size) {
  if (preset) *preset = nullptr;
  if (!text || !preset || !size) return QUENOR_E_ARGUMENT;
  return guarded([&]() -> int {
    const PresetTextReading reading = readPresetText(text);
    if (reading.problem != PresetTextProblem::None) return codeOf(reading.problem);
    *preset = handOut(reading.bytes);
    *size = reading.bytes.size();
    return QUENOR_OK;
  });
}

int quenor_parameter_count(void) { return PARAM_COUNT; }

const quenor_parameter* quenor_parameter_at(int index) {
  if (!validIndex(index)) return nullptr;
  // The first call may have to build the table, and an exception from that becomes null. The
  // functions for record names rely on this.
  try {
    return &table().rows[index];
  } catch (...) {
    return nullptr;
  }
}

int quenor_parameter_find(const char* key) {
  if (!key) return QUENOR_E_PARAMETER;
  // Searches the rows in index order. If the table cannot be built each row is null, and the key
  // is reported as not found.
  for (int i = 0; i < PARAM_COUNT; ++i)
    if (const auto* row = quenor_parameter_at(i); row && std::strcmp(row->key, key) == 0) return i;
  return QUENOR_E_PARAMETER;
}

int quenor_parameter_choice_value(int index, int choice) {
  if (!validIndex(index)) return 0;
  const auto choices = PARAMETERS[index].choices;
  // A choice out of range gives 0, which a real choice may also have as its value, so callers
  // should stay below choice_count.
  if (choice < 0 || choice >= static_cast<int>(choices.size())) return 0;
  return choices[static_cast<std::size_t>(choice)].value;
}

const char* quenor_parameter_choice_name(int index, int choice) {
  if (!validIndex(index)) return nullptr;
  const auto choices = PARAMETERS[index].choices;
  if (choice < 0 || choice >= static_cast<int>(choices.size())) return nullptr;
  return choices[static_cast<std::size_t>(choice)].name;
}

const char* quenor_parameter_record_name(int index, int record) {
  // Asking for the row first builds the table within that function's catch, so the plain table()
  // call on the next line finds it made and does not throw.
  if (checkPlace(index, record) != QUENOR_OK || !quenor_parameter_at(index)) return nullptr;
  return table().names[index].recordNames[record].c_str();
}

const char* quenor_parameter_step_name(int index, int record) {
  if (checkPlace(index, record) != QUENOR_OK || !quenor_parameter_at(index)) return nullptr;
  return table().names[index].stepNames[record].c_str();
}

const char* quenor_parameter_accessible_name(int index, int record) {
  if (checkPlace(index, record) != QUENOR_OK || !quenor_parameter_at(index)) return nullptr;
  return table().names[index].accessibleNames[record].c_str();
}

const char* quenor_value_text(int index, int32_t value) {
  if (!validIndex(index)) return nullptr;
  // One string for each thread, so calls on different threads do not disturb each other. A second
  // call on the same thread overwrites the text the first one returned.
  thread_local std::string text;
  try {
    text = shownValueText(PARAMETERS[index].key, value);
  } catch (...) {
    return nullptr;
  }
  return text.c_str();
}

const char* quenor_parameters_json(void) {
  try {
    return table().json.c_str();
  } catch (...) {
    return nullptr;
  }
}

int quenor_kind_count(void) { return SOUND_KIND_COUNT; }

// The table of kinds views string literals, so each text ends in its NUL.

const char* quenor_kind_name(int kind) {
  if (kind < 0 || kind >= SOUND_KIND_COUNT) return nullptr;
  // The cast needs the SoundKind values to run from 0 to SOUND_KIND_COUNT - 1, which is why the
  // range is checked first.
  return soundKindName(SoundKind(kind)).data();
}

const char* quenor_kind_title(int kind) {
  if (kind < 0 || kind >= SOUND_KIND_COUNT) return nullptr;
  return soundKindTitle(SoundKind(kind)).data();
}

int quenor_kind_key(int kind) {
  if (kind < 0 || kind >= SOUND_KIND_COUNT) return 0;
  return soundKindKey(SoundKind(kind));
}

quenor_patch* quenor_patch_new(void) { return new (std::nothrow) quenor_patch; }

void quenor_patch_free(quenor_patch* patch) { delete patch; }

const char* quenor_patch_messages(const quenor_patch* patch) {
  return patch ? patch->messages.c_str() : "";
}

int quenor_patch_load(quenor_patch* patch, const void* preset, size_t size) {
  if (!patch || (!preset && size > 0)) return QUENOR_E_ARGUMENT;
  return guarded([&]() -> int {
    patch->messages.clear();
    const auto bytes = bytesOf(preset, std::min(size, PRESET_FILE_BYTES));
    MessageLines lines;
    ThreadSinkScope scope(&lines);
    // Reads straight into the handle's Patch, not into a copy, so a preset that ends early leaves
    // the values read so far in place along with the error code.
    const PresetReading reading = readPreset(bytes, patch->patch);
    reportPresetReading(reading, patch->presetPath);
    patch->messages = lines.text();
    return codeOf(reading.result);
  });
}

int quenor_patch_load_text(quenor_patch* patch, const char* text) {
  if (!patch || !text) return QUENOR_E_ARGUMENT;
  return guarded([&]() -> int {
    const PresetTextReading reading = readPresetText(text);
    if (reading.problem != PresetTextProblem::None) {
      // This problem is found before any sink is set, so the line is put together here in the form
      // MessageLines would give it.
      patch->messages = "Error: " + presetTextProblemText(reading) + "\n";
      return codeOf(reading.problem);
    }
    // Clears the messages and writes its own. It has its own guarded, so what arrives here is a
    // plain code.
    return quenor_patch_load(patch, reading.bytes.data(), reading.bytes.size());
  });
}

int quenor_patch_preset(quenor_patch* patch, void** preset, size_t* size) {
  if (preset) *preset = nullptr;
  if (!patch || !preset || !size) return QUENOR_E_ARGUMENT;
  return guarded([&]() -> int {
    patch->messages.clear();
    handOutPreset(patch->patch, preset, size);
    return QUENOR_OK;
  });
}

int quenor_patch_text(quenor_patch* patch, char** text) {
  if (text) *text = nullptr;
  if (!patch || !text) return QUENOR_E_ARGUMENT;
  return guarded([&]() -> int {
    patch->messages.clear();
    *text = handOutText(presetText(encodePreset(patch->patch)));
    return QUENOR_OK;
  });
}

int quenor_patch_set_preset_path(quenor_patch* patch, const char* path) {
  if (!patch) return QUENOR_E_ARGUMENT;
  return guarded([&]() -> int {
    patch->messages.clear();
    // An empty path counts as none. The text is copied into the handle, so the caller may free its
    // string after the call.
    patch->presetPath = path && *path ? path : DEFAULT_PRESET_NAME;
    return QUENOR_OK;
  });
}

int quenor_patch_set_output(quenor_patch* patch, int rate, int channels, int bits) {
  OutputChoice output;
  if (!patch || !outputChoiceOf(rate, channels, bits, output)) return QUENOR_E_ARGUMENT;
  patch->messages.clear();
  setOutput(patch->patch, output);
  return QUENOR_OK;
}

int quenor_patch_add_sound_file(quenor_patch* patch, const char* name, const void* bytes,
                                size_t size) {
  if (!patch || !name || (!bytes && size > 0)) return QUENOR_E_ARGUMENT;
  return guarded([&]() -> int {
    patch->messages.clear();
    const auto data = bytesOf(bytes, size);
    // Copied into a vector the handle keeps, so renders and rolls can use the bytes long after the
    // caller has let go of them.
    patch->files.add(name, std::vector<uint8_t>(data.begin(), data.end()));
    return QUENOR_OK;
  });
}

// Takes the handle as const and so leaves the messages of the last call in place, unlike
// quenor_patch_set.
int quenor_patch_get(const quenor_patch* patch, int index, int record, int32_t* value) {
  if (!patch || !value) return QUENOR_E_ARGUMENT;
  if (const int place = checkPlace(index, record); place != QUENOR_OK) return place;
  const Parameter& p = PARAMETERS[index];
  if (p.kind == ParamKind::Path) return QUENOR_E_VALUE;
  *value = p.get(patch->patch, record);
  return QUENOR_OK;
}

int quenor_patch_set(quenor_patch* patch, int index, int record, int32_t value) {
  if (!patch) return QUENOR_E_ARGUMENT;
  patch->messages.clear();
  if (const int place = checkPlace(index, record); place != QUENOR_OK) return place;
  const Parameter& p = PARAMETERS[index];
  // Checked before the setter runs, so a refused value leaves the sound as it was. A path
  // parameter also ends here.
  if (!takes(p, value)) return QUENOR_E_VALUE;
  p.set(patch->patch, record, value);
  return QUENOR_OK;
}

const char* quenor_patch_file(quenor_patch* patch, int record) {
  if (!patch || record < 0 || record >= recordsOf(ParamGroup::Oscillator)) return nullptr;
  try {
    patch->messages.clear();
    // Copied to the handle so that the returned pointer does not depend on the oscillator's own
    // storage. The next call of this function overwrites it.
    patch->file = patch->patch.oscillators[static_cast<std::size_t>(record)].path();
    return patch->file.c_str();
  } catch (...) {
    return nullptr;
  }
}

int quenor_patch_set_file(quenor_patch* patch, int record, const char* name) {
  if (!patch || !name) return QUENOR_E_ARGUMENT;
  if (record < 0 || record >= recordsOf(ParamGroup::Oscillator)) return QUENOR_E_RECORD;
  return guarded([&]() -> int {
    patch->messages.clear();
    patch->patch.oscillators[static_cast<std::size_t>(record)].setPath(name);
    return QUENOR_OK;
  });
}

int quenor_patch_lock(quenor_patch* patch, int index, int record, int locked) {
  if (!patch) return QUENOR_E_ARGUMENT;
  patch->messages.clear();
  if (const int place = checkPlace(index, record); place != QUENOR_OK) return place;
  // Asked for this very record, so the same parameter can be locked in one oscillator and free in
  // another. Any nonzero value of locked sets the lock.
  const auto lockable = lockableOf(PARAMETERS[index].key, record);
  if (!lockable) return QUENOR_E_NOT_LOCKABLE;
  patch->locks.setLocked(*lockable, locked != 0);
  return QUENOR_OK;
}

int quenor_patch_locked(const quenor_patch* patch, int index, int record) {
  if (!patch) return QUENOR_E_ARGUMENT;
  if (const int place = checkPlace(index, record); place != QUENOR_OK) return place;
  const auto lockable = lockableOf(PARAMETERS[index].key, record);
  if (!lockable) return QUENOR_E_NOT_LOCKABLE;
  return patch->locks.locked(*lockable) ? 1 : 0;
}

int quenor_patch_roll(quenor_patch* patch, const char* kind, uint64_t seed) {
  if (!patch || !kind) return QUENOR_E_ARGUMENT;
  const auto k = kindOf(kind);
  if (!k) return QUENOR_E_KIND;
  return guarded([&]() -> int {
    return rollHandle(*patch,
                      [&](Synth& synth) { return rollSeed(synth, *k, seed, patch->locks); });
  });
}

int quenor_patch_mutate(quenor_patch* patch, uint64_t seed) {
  if (!patch) return QUENOR_E_ARGUMENT;
  return guarded([&]() -> int {
    return rollHandle(*patch, [&](Synth& synth) {
      // The kind is there because rollSeed wants one; the function given below leaves it unused
      // and nudges the present sound with rollMutation.
      return rollSeed(synth, SoundKind::Any, seed, patch->locks,
                      [](Synth& s, SoundKind, Dice& dice, const PatchLocks& locks) {
                        return rollMutation(s, dice, locks);
                      });
    });
  });
}

int quenor_patch_render(quenor_patch* patch, void** wav, size_t* wav_size) {
  if (wav) *wav = nullptr;
  if (!patch || !wav || !wav_size) return QUENOR_E_ARGUMENT;
  return guarded([&]() -> int {
    patch->messages.clear();
    const auto own = ownSynth();
    // The render works on a copy, so the handle's sound is the same afterwards; only its messages
    // and wave views change.
    startSynth(own->synth, *patch);
    WaveLines lines(*patch);
    ThreadSinkScope scope(&lines);
    own->synth.make();
    // Stored before the image is copied out, so the messages are there even if that copy runs out
    // of memory.
    patch->messages = lines.text();
    handOutSound(own->synth, wav, wav_size);
    return lines.errorShown() ? QUENOR_WARNING : QUENOR_OK;
  });
}

int quenor_patch_wave(const quenor_patch* patch, int channel, uint16_t* columns) {
  if (!patch || !columns || channel < 0 || channel > 1) return QUENOR_E_ARGUMENT;
  const std::vector<WaveColumn>& wave = patch->waves[channel];
  // Before the first render the vector is empty and is refused here. The test also means that
  // exactly the promised number of values is written below.
  if (wave.size() != QUENOR_WAVE_COLUMNS) return QUENOR_E_ARGUMENT;
  // Three values for each column, 3 x 416 = 1248 in all: column 2 fills places 6, 7 and 8. The
  // views are those of the last render, even if the sound was edited since.
  for (const WaveColumn& c : wave) {
    *columns++ = c.low;
    *columns++ = c.high;
    *columns++ = c.mid;
  }
  return QUENOR_OK;
}

}  // extern "C"
