// The option table: each row gives an option's names, its value, its --help lines and what it
// sets, so that an option is added in one place and the parser and --help cannot disagree.
#include "cli/render_options.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.h"
#include "cli/command_line.h"
#include "notify/notifications.h"
#include "output/loudness.h"
#include "patch/parameters.h"
#include "patch/preset_file.h"
#include "patch/preset_text.h"

namespace quenor {
namespace {

// --help's text reads the value lists from their tables: {RATES} stands for the output rates
// ("11025|22050|44100"), {FORMATS} for the formats' names, {KINDS} for the kinds' names
// ("coin, laser, ... or any").
constexpr const char* USAGE_HEAD =
    "usage: quenor-render [--rate {RATES}] [--channels 1|2] [--bits 8|16] [--pcm]"
    " [-q] [--play] PRESET.SYN [OUTPUT]\n"
    "       quenor-render [options] --out-dir DIR PRESET.SYN...\n"
    "       quenor-render [options] --harmonics L1,L2,...,L16 OUTPUT\n"
    "       quenor-render [options] --random KIND --seed N [--count K] --out-dir DIR\n"
    "       quenor-render --print-text PRESET.SYN\n"
    "\n"
    "Renders a preset as the window's Make does and writes the sound as WAV, or its sample data\n"
    "alone with --pcm or an OUTPUT ending in .pcm. OUTPUT defaults to the preset's name with\n"
    ".wav (.pcm with --pcm); OUTPUT - writes the sound to standard output. --harmonics writes\n"
    "the one-second test tone of sixteen harmonic levels (whole numbers 0 ... 99). The preset's\n"
    "own output settings are ignored. Options take their value as --rate 44100 or --rate=44100.\n"
    "\n"
    "--random draws K new presets of a kind of sound, as the window's Randomize does, and writes\n"
    "each with its sound to DIR/KIND-S.syn and DIR/KIND-S.wav (.pcm with --pcm), S = N, N + 1,\n"
    "... N + K - 1. The preset named S is drawn from seed S alone, so the same seed gives the\n"
    "same files on every machine and a run can be split: --seed 5 --count 4 writes the files of\n"
    "--seed 5 --count 2 and --seed 7 --count 2. A draw that is near-silent or audible for less\n"
    "than 30 ms is drawn again, judged in the output format: with other --rate, --channels or\n"
    "--bits a seed may keep another draw. N: 0 ... 18446744073709551615 (S counts on from 0\n"
    "after that); K: 1 ... 10000 (default 1). --random works in one process: --jobs is ignored.\n"
    "KIND, in any case and with any hyphens: {KINDS}.\n"
    "\n"
    "OUTPUT's extension chooses the format: .wav, .pcm, .ogg (Ogg Vorbis), .opus (Ogg Opus),\n"
    ".flac or .mp3; --format chooses it for OUTPUT -, for the files of --out-dir and --random,\n"
    "and for an OUTPUT with none of these extensions. Every format holds the sound the WAV holds,\n"
    "at its rate and channels (FLAC: its very samples, always as 16 bits: an 8-bit sample is\n"
    "stored times 256, since common players play an 8-bit FLAC as silence); Opus codes\n"
    "48000 Hz only, so the sound is resampled to 48000 Hz for it. The compressed formats are\n"
    "made by quenor-encode beside this program; a failed encode writes nothing.\n"
    "\n"
    "PRESET.SYN may be given as the preset's text, quenor:1:... (the preset file's bytes as one\n"
    "line, for a chat message or a URL), with an OUTPUT. --print-text prints the preset's text "
    "and\n"
    "writes no sound; with --random (and without --out-dir) it prints the text of each drawn\n"
    "preset, one a line, in place of its files. A text that is cut, altered or from a later\n"
    "version is refused as a damaged preset file is.\n"
    "\n";

// Follows the generated option list in helpText. withLists runs over the finished text, so a
// {NAME} placed here would be replaced as well.
constexpr const char* USAGE_TAIL =
    "\n"
    "Exit status: 0 when every sound was written as its preset means it; 1 when a preset could\n"
    "not be loaded, a file not written, a sound not played (--play), a file not encoded or a\n"
    "sound's loudness not measured (--loudness), or a sound is not what its preset means (an\n"
    "oscillator plays silence or a sine in place of its source, \"Warning: oscillator N: ...;\n"
    "it plays silence\": a sound file it names could not be used, an oscillator set to File\n"
    "names neither a .WAV nor an .OSC file, or its waveform code is none of 0 ... 4; or the\n"
    "sound was cut to the longest the buffer holds, \"Length truncated!\"; the file is written\n"
    "all the same), or a drawn sound stayed near-silent or short through every draw (it is\n"
    "written all the same), or a worker process of --out-dir died by a signal or failed (even\n"
    "after its files were written; its line names it); 2 for a usage error (an empty preset or\n"
    "output name among them). A named output whose reader closes early fails with \"Can't\n"
    "save: Broken pipe\"; on standard output the program says so and ends by SIGPIPE.\n";

// The names of the items joined as "a, b or c" (with `last` before the last one).
template <class Items, class Name>
std::string joined(const Items& items, Name name, std::string_view last = " or ",
                   std::string_view between = ", ") {
  std::string text;
  std::size_t i = 0;
  for (const auto& item : items) {
    // The separator goes before each item but the first, and the last one gets `last`: for three
    // items, i = 1 takes `between` and i = 2 takes `last`, giving "a, b or c". Two items use
    // `last` alone.
    if (i > 0) text += i + 1 == std::size(items) ? last : between;
    text += name(item);
    ++i;
  }
  return text;
}
// Both separators are parameters because the callers differ: the usage line joins with "|"
// throughout, the --rate error with commas and a final "or".
std::string rateNames(std::string_view last, std::string_view between) {
  return joined(
      OUTPUT_RATES, [](const Choice& c) { return c.name; }, last, between);
}
std::string formatNames() {
  return joined(soundFormats(), [](const SoundFormatInfo& f) { return f.name; });
}
// The formats that take a --quality.
std::string qualityFormatNames() {
  // The names are collected first because joined needs the number of items to place its final
  // "or". A negative maxQuality marks a format without a quality scale, which checkTogether reads
  // the same way.
  std::vector<std::string_view> names;
  for (const SoundFormatInfo& f : soundFormats())
    if (f.maxQuality >= 0) names.push_back(f.name);
  return joined(names, [](std::string_view name) { return name; });
}

// A whole number written in decimal digits alone (no sign, no blanks), at most max; none when
// the text is anything else or the number is larger.
std::optional<uint64_t> wholeNumber(const std::string& text, uint64_t max) {
  // The empty text needs its own test: find_first_not_of finds nothing wrong in it, and it would
  // be read as 0.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  uint64_t v = 0;
  for (char ch : text) {
    const auto digit = static_cast<uint64_t>(ch - '0');
    // Tests v * 10 + digit against max before computing it, so that nothing wraps even when max is
    // UINT64_MAX. With max 10, the text "11" has v = 1 at its second digit, and 1 > (10 - 1) / 10
    // = 0 refuses it; "10" passes, as 1 > 10 / 10 is false. max must be at least 9, or max - digit
    // would wrap for a large digit.
    if (v > (max - digit) / 10) return std::nullopt;
    v = v * 10 + digit;
  }
  return v;
}

// Declared ahead of the table because the --help row calls it, while its own loop needs the
// finished table.
std::string helpText();

// One row serves both sides: parseOptions finds it by name or letter and calls apply, and helpText
// prints its names and help. apply is a plain function pointer, so a row's lambda can capture
// nothing and must put its result in the RenderOptions it is given.
struct OptionRow {
  const char* name;   // "--rate"
  char letter;        // 'q' for -q, which bundles with the other letters (-qh); 0: none
  const char* value;  // the value's name in --help ("HZ"); nullptr: the option takes no value
  // --help's text, '\n' between its lines; nullptr: described in the text above the list only.
  const char* help;
  // What the option does with its value ("" for an option without one); a wrong value is a
  // usageError.
  void (*apply)(RenderOptions& o, const std::string& value);
};

// In --help's order.
constexpr OptionRow OPTIONS[] = {
    {"--rate", 0, "HZ", "output rate (default {DEFAULT_RATE})",
     [](RenderOptions& o, const std::string& v) {
       // The spelling is compared, not the number, so "044100" is refused although it equals a
       // listed rate.
       for (const Choice& c : OUTPUT_RATES)
         if (v == c.name) {
           o.outputRate = c.value;
           return;
         }
       usageError("--rate takes " + rateNames(" or ", ", ") + ", not '" + v + "'");
     }},
    {"--channels", 0, "N", "1 mono, 2 stereo (default 2)",
     [](RenderOptions& o, const std::string& v) {
       // With all other texts refused here, the comparison below can be false only for "1".
       if (v != "1" && v != "2") usageError("--channels takes 1 or 2, not '" + v + "'");
       o.stereo = v == "2";
     }},
    {"--bits", 0, "N", "8 or 16 bits a sample (default 8)",
     [](RenderOptions& o, const std::string& v) {
       if (v != "8" && v != "16") usageError("--bits takes 8 or 16, not '" + v + "'");
       o.sixteenBit = v == "16";
     }},
    {"--pcm", 0, nullptr, "raw sample data, no header",
     [](RenderOptions& o, const std::string&) { o.pcm = true; }},
    {"--format", 0, "NAME", "{FORMATS} (see above)",
     [](RenderOptions& o, const std::string& v) {
       // The result is stored before it is tested. That leaves no empty format behind a wrong
       // name, because usageError does not return.
       o.format = soundFormatNamed(v);
       if (!o.format) usageError("--format takes " + formatNames() + ", not '" + v + "'");
     }},
    {"--quality", 0, "Q",
     "the encoder's quality on the codec's own scale, higher is better:\n"
     "ogg: Vorbis quality 0 ... 10 (default 5); opus: 6 + 25 x Q kbit/s\n"
     "a channel, 0 ... 10 (default 3); mp3: variable bit rate -V 10 - Q,\n"
     "0 ... 10 (default 6); flac: compression level 0 ... 8 (default 5),\n"
     "the same samples at every level",
     [](RenderOptions& o, const std::string& v) {
       // 10 is the top of the widest scale in --help. The output format may still be unknown here,
       // since --format or OUTPUT can follow, so a format's own smaller maximum cannot be tested
       // yet.
       const auto q = wholeNumber(v, 10);
       if (!q) usageError("--quality takes a whole number from 0 to 10, not '" + v + "'");
       o.quality = static_cast<int>(*q);
     }},
    {"--loudness", 0, "LUFS",
     "scales each sound to this integrated loudness (EBU R128), -60 ... -5,\n"
     "with its true peak at most -1 dBTP (a sound whose peak would rise\n"
     "above it stays quieter, with a warning; for ogg, opus and mp3 the\n"
     "encoded file's own peak); before the output format's conversion, so\n"
     "every file of a batch gets the same loudness. A sound shorter than\n"
     "400 ms is measured as one block of its own length (meters that gate\n"
     "400 ms blocks, such as ffmpeg's ebur128, read it as -70 LUFS).\n"
     "LUFS is a decimal number (a sign, digits, a point; no exponent)\n"
     "read as the nearest double, as strtod reads it: some 16 significant\n"
     "digits count, so -16.0000000000000000001 is -16",
     [](RenderOptions& o, const std::string& v) {
       // The character test keeps out forms that strtod would accept: exponents, hexadecimal,
       // "inf", "nan" and leading blanks. Misplaced signs and points are left to strtod: for "1-2"
       // it stops at the '-', so *end is not the terminator and the text is refused.
       const bool number = !v.empty() && v.find_first_not_of("-+.0123456789") == std::string::npos;
       char* end = nullptr;
       const double lufs = number ? std::strtod(v.c_str(), &end) : 0.0;
       // The order of the tests matters: end is still null when strtod did not run, and !number
       // comes first so that it is not read then.
       if (!number || *end != '\0' || !(lufs >= MIN_LOUDNESS_LUFS && lufs <= MAX_LOUDNESS_LUFS))
         usageError("--loudness takes a loudness from -60 to -5 LUFS, not '" + v + "'");
       o.loudness = lufs;
     }},
    {"--verbose", 'v', nullptr, "reports each file's measured loudness and true peak",
     [](RenderOptions& o, const std::string&) { o.verbose = true; }},
    {"--out-dir", 0, "DIR",
     "one file per preset in DIR (made when missing); every message line\n"
     "starts with its preset's path",
     [](RenderOptions& o, const std::string& v) {
       if (v.empty()) usageError("--out-dir needs a folder");
       // The loop below stops at one character, so "out//" becomes "out" while "/" stays the root
       // folder.
       o.outDir = v;
       // "out/" names its files out/x.wav, not out//x.wav.
       while (o.outDir->size() > 1 && o.outDir->back() == '/') o.outDir->pop_back();
     }},
    {"--jobs", 0, "N",
     "with --out-dir: render in N worker processes (default: one for each\n"
     "CPU the program may run on, fewer when the batch would not keep them\n"
     "busy); the files and messages are those of --jobs 1, without progress\n"
     "bars",
     [](RenderOptions& o, const std::string& v) {
       const bool digits =
           !v.empty() && v.size() <= 4 && v.find_first_not_of("0123456789") == std::string::npos;
       // At most four digits reach atoi, so the number fits an int. Bad text and "0" both become 0
       // and are refused next, which leaves 0 free to mean that --jobs was not given, as
       // checkTogether takes it.
       o.jobs = digits ? std::atoi(v.c_str()) : 0;
       if (o.jobs < 1) usageError("--jobs takes a whole number from 1 to 9999, not '" + v + "'");
     }},
    {"--harmonics", 0, "L1,...,L16", nullptr,
     [](RenderOptions& o, const std::string& v) { o.harmonics = v; }},
    {"--random", 0, "KIND", "draws the presets (see above); needs --seed and --out-dir",
     [](RenderOptions& o, const std::string& v) {
       o.random = soundKindNamed(v);
       if (!o.random) usageError("--random takes " + soundKindNames() + ", not '" + v + "'");
     }},
    {"--seed", 0, "N", "the first draw's seed",
     [](RenderOptions& o, const std::string& v) {
       // The whole 64-bit range is allowed. 18446744073709551615 passes; with a final 6 instead, v
       // = 1844674407370955161 is above (max - 6) / 10 = 1844674407370955160, and wholeNumber
       // returns none instead of wrapping to 0.
       o.seed = wholeNumber(v, UINT64_MAX);
       if (!o.seed)
         usageError("--seed takes a whole number from 0 to 18446744073709551615, not '" + v + "'");
     }},
    {"--count", 0, "K", "how many presets --random draws (default 1)",
     [](RenderOptions& o, const std::string& v) {
       const auto n = wholeNumber(v, MAX_RANDOM_COUNT);
       // 0 is a whole number within the limit, so it needs a test of its own. !n stands first, so
       // that *n is not read from an empty result.
       if (!n || *n < 1)
         usageError("--count takes a whole number from 1 to " + std::to_string(MAX_RANDOM_COUNT) +
                    ", not '" + v + "'");
       o.count = static_cast<uint32_t>(*n);
     }},
    {"--quiet", 'q', nullptr, "no progress bar",
     [](RenderOptions& o, const std::string&) { o.quiet = true; }},
    {"--play", 0, nullptr,
     "plays the sound after writing it; with one PRESET.SYN and no OUTPUT\n"
     "it is only played, nothing is written",
     [](RenderOptions& o, const std::string&) { o.play = true; }},
    {"--print-text", 0, nullptr,
     "prints the preset's text (quenor:1:...) on standard output and\n"
     "writes no sound; with --random, each drawn preset's text",
     [](RenderOptions& o, const std::string&) { o.printText = true; }},
    {"--help", 'h', nullptr, "this text",
     [](RenderOptions&, const std::string&) { command_line::showHelp(helpText()); }},
    {"--version", 0, nullptr, "the program's version",
     [](RenderOptions&, const std::string&) { command_line::showVersion(); }},
};

// The option list's text column: "  -q, --quiet" and the like fill the columns before it.
constexpr std::size_t HELP_COLUMN = 19;

// The text with its {NAME}s replaced by the lists they stand for.
std::string withLists(std::string text) {
  // The lists are built from the same tables and defaults that the parser uses, the default rate
  // from a fresh RenderOptions, so a change there reaches --help by itself.
  const std::pair<std::string_view, std::string> lists[] = {
      {"{RATES}", rateNames("|", "|")},
      {"{DEFAULT_RATE}", choiceName(Param::OutputRate, RenderOptions().outputRate)},
      {"{FORMATS}", formatNames()},
      {"{KINDS}", soundKindNames()}};
  // Each search starts again at the beginning of the text, so a list must not contain its own
  // {NAME}: the loop would then find it again without end.
  for (const auto& [name, list] : lists)
    for (std::size_t at; (at = text.find(name)) != std::string::npos;)
      text.replace(at, name.size(), list);
  return text;
}

// Joins the head, one entry for each row with a help text, and the tail. The lists are filled in
// last, which is why a row's help may hold a {NAME} too, as those of --rate and --format do.
std::string helpText() {
  std::string text = USAGE_HEAD;
  for (const OptionRow& row : OPTIONS) {
    // Such a row, like that of --harmonics, is still parsed; it is only left out of the list.
    if (!row.help) continue;
    // "  -q, --quiet" is 13 characters long and gets 6 blanks to reach column 19. Names of 18
    // characters still get one blank, so names and help never touch.
    std::string names = "  ";
    if (row.letter) names += std::string("-") + row.letter + ", ";
    names += row.name;
    if (row.value) names += std::string(" ") + row.value;
    // Names too wide for the column put the text on the next line.
    text += names.size() < HELP_COLUMN ? names + std::string(HELP_COLUMN - names.size(), ' ')
                                       : names + "\n" + std::string(HELP_COLUMN, ' ');
    // The column's blanks are added after every line break, so continuation lines line up under
    // the first. A help text should not end in '\n': the row's own line end follows the loop, and
    // a line of blanks would appear.
    for (const char* at = row.help; *at; ++at) {
      text += *at;
      if (*at == '\n') text += std::string(HELP_COLUMN, ' ');
    }
    text += '\n';
  }
  text += USAGE_TAIL;
  return withLists(text);
}

// Names match whole, dashes included, so a shortened "--form" is unknown. The caller must test for
// null before using the row.
const OptionRow* optionNamed(std::string_view name) {
  for (const OptionRow& row : OPTIONS)
    if (name == row.name) return &row;
  return nullptr;
}

// Rows without a letter hold 0 and are passed over, so they can be reached by their long names
// alone.
const OptionRow* optionLettered(char letter) {
  for (const OptionRow& row : OPTIONS)
    if (row.letter && letter == row.letter) return &row;
  return nullptr;
}

// The options that cannot go together, and the arguments each kind of run needs.
void checkTogether(RenderOptions& o) {
  // Stays empty unless the run has one OUTPUT on its command line. The format checks further down
  // use it to tell such a run from one whose file names are derived from the presets.
  std::optional<std::string> output;
  if (o.random) {
    if (o.harmonics) usageError("--random draws presets: --harmonics cannot be used with it");
    if (o.printText && o.outDir)
      usageError(
          "--print-text prints the drawn presets' texts in place of files: --out-dir "
          "cannot be used with it");
    if (!o.outDir && !o.printText) usageError("--random needs --out-dir DIR for its files");
    if (!o.seed) usageError("--random needs --seed N");
    if (!o.args.empty())
      usageError("--random draws its presets and names their files: '" + o.args[0] +
                 "' cannot be given with it");
    if (o.play) usageError("--play plays one sound, not an --out-dir batch");
    return;
  }
  // --random has returned above, so either option here lacks the run it belongs to. When both were
  // given, the message names --seed.
  if (o.seed || o.count)
    usageError(std::string(o.seed ? "--seed" : "--count") + " goes with --random");
  // The option itself refuses 0, so any other value means that --jobs was on the command line.
  if (o.jobs != 0 && !o.outDir) usageError("--jobs goes with --out-dir");
  // A --print-text run that passes has exactly one argument and goes on to the last branches
  // below, where an empty name is still refused.
  if (o.printText) {
    if (o.harmonics || o.outDir || o.play)
      usageError(std::string("--print-text prints a preset's text: ") +
                 (o.harmonics ? "--harmonics"
                  : o.outDir  ? "--out-dir"
                              : "--play") +
                 " cannot be used with it");
    if (o.args.size() != 1) usageError("--print-text prints the text of one PRESET.SYN");
  }
  // The order of this chain decides what the arguments mean: with --harmonics the one argument is
  // an OUTPUT, with --out-dir each is a preset, and otherwise the first is a preset and the
  // second, if given, its OUTPUT.
  if (o.harmonics) {
    if (o.outDir) usageError("--harmonics writes one OUTPUT, not --out-dir");
    if (o.args.size() != 1) usageError("--harmonics needs exactly one OUTPUT");
    if (o.args[0].empty()) usageError("an output name is empty");
    output = o.args[0];
  } else if (o.outDir) {
    if (o.args.empty()) usageError("no preset given");
    // An empty name would open the preset dialog, which a terminal can only cancel.
    for (const std::string& a : o.args)
      if (a.empty()) usageError("a preset name is empty");
    if (o.play) usageError("--play plays one sound, not an --out-dir batch");
    for (const std::string& a : o.args)
      if (isPresetText(a))
        usageError(
            "--out-dir names each file after its preset: a preset text cannot be given "
            "with it");
    for (const std::string& a : o.args)
      if (a == STANDARD_OUTPUT)
        usageError("--out-dir writes files: '-' (standard output) cannot be used with it");
  } else if (o.args.empty() || o.args.size() > 2) {
    // Refusing an empty list first is what lets the branches after this one read args[0].
    usageError(o.args.empty() ? "no preset given" : "too many arguments");
  } else if (o.args[0].empty()) {
    usageError("a preset name is empty");
  } else if (o.args.size() == 1 && isPresetText(o.args[0]) && !o.play && !o.printText) {
    // Without an OUTPUT the file name is made from the preset's name, and a text has none to
    // offer. --play alone and --print-text write no file, so they may go without.
    usageError("a preset text names no file: give an OUTPUT");
  } else if (o.args.size() == 2) {
    // An empty name names no file: it would fail only after the render, as a save error.
    if (o.args[1].empty()) usageError("an output name is empty");
    output = o.args[1];
  }
  if (o.pcm && output && endsWithIgnoringCase(*output, ".wav"))
    usageError("--pcm writes raw sample data, but OUTPUT '" + *output + "' names a WAV file");
  // The format that OUTPUT's extension asks for. Standard output has no extension, so "--format
  // ogg -" leaves this empty and passes, while "--format ogg x.wav" gives two different formats
  // and is refused below.
  const std::optional<SoundFormat> named =
      output && *output != STANDARD_OUTPUT ? soundFormatOfPath(*output) : std::nullopt;
  if (o.pcm && ((named && named != SoundFormat::Pcm) || (o.format && o.format != SoundFormat::Pcm)))
    usageError("--pcm writes raw sample data, but " +
               (named ? "OUTPUT '" + *output + "'" : std::string("--format")) + " names " +
               std::string(formatInfo(named ? *named : *o.format).name));
  // Saying the same thing twice is allowed: "--format ogg x.ogg" passes.
  if (named && o.format && named != o.format)
    usageError("OUTPUT '" + *output + "' names " + std::string(formatInfo(*named).name) +
               ", but --format is " + std::string(formatInfo(*o.format).name));
  if (o.quality) {
    // The scale depends on the format, so this has to be settled as the run itself settles it:
    // from OUTPUT when there is one, else from the options alone. By the scales in --help,
    // "--quality 9" passes for x.ogg and is refused for x.flac, which ends at 8.
    const SoundFormat format = output ? formatOfOutput(o, *output) : formatOfNamedFiles(o);
    const SoundFormatInfo& info = formatInfo(format);
    // Must come before the upper limit's test, which would otherwise answer with a range that ends
    // below 0.
    if (info.maxQuality < 0)
      usageError("--quality goes with " + qualityFormatNames() + ", not " + std::string(info.name));
    if (*o.quality > info.maxQuality)
      usageError("--quality takes 0 ... " + std::to_string(info.maxQuality) + " for " +
                 std::string(info.name) + ", not '" + std::to_string(*o.quality) + "'");
  }
}

}  // namespace

OutputChoice outputChoiceOf(const RenderOptions& o) {
  // The values are passed by position, so their order must stay the one OutputChoice takes.
  return {o.outputRate, o.stereo, o.sixteenBit};
}

// The first that applies wins: --pcm, OUTPUT's extension, --format, then WAV. With "--format
// opus", the name x.dat gives Opus, because its extension names no format; without the option it
// gives WAV.
SoundFormat formatOfOutput(const RenderOptions& o, const std::string& out) {
  if (o.pcm) return SoundFormat::Pcm;
  if (out != STANDARD_OUTPUT)
    if (const auto named = soundFormatOfPath(out)) return *named;
  return o.format.value_or(SoundFormat::Wav);
}

// For files whose names the program makes itself. There is no extension to go by yet;
// quenor_render.cpp takes the default OUTPUT's extension from this result.
SoundFormat formatOfNamedFiles(const RenderOptions& o) {
  return o.pcm ? SoundFormat::Pcm : o.format.value_or(SoundFormat::Wav);
}

// An absent optional, not a zero, means that no --quality was given, so "--quality 0" is kept and
// not replaced by the default.
int qualityFor(const RenderOptions& o, SoundFormat format) {
  return o.quality.value_or(formatInfo(format).defaultQuality);
}

// The option rows and checks depend on this not returning: after a refused value they carry on as
// if it were good, for example by reading an optional that would be empty.
[[noreturn]] void usageError(const std::string& message) {
  command_line::usageError("quenor-render", message);
}

// Works from left to right, and options and file names may be mixed. Each row checks its own value
// at once; what depends on several options waits for checkTogether at the end. --help and
// --version exit as soon as they are reached, so a mistake after them goes unreported, while one
// before them ends the run first.
RenderOptions parseOptions(int argc, char** argv) {
  RenderOptions o;
  int i = 1;
  // The option's value: attached ("--rate=44100", "-j4"), else the next argument whatever it
  // holds ("--seed -1" is the seed -1, refused as a seed).
  auto valueOf = [&](const std::string& name, const std::optional<std::string>& attached) {
    // An attached value may be empty: "--out-dir=" hands the row an empty text to refuse and does
    // not take the next argument.
    if (attached) return *attached;
    if (i + 1 >= argc) usageError("option '" + name + "' needs a value");
    // i is captured by reference and moves onto the value here; the loop's own step then passes
    // it, so that the value is not read again as an option or a file name.
    return std::string(argv[++i]);
  };
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") {
      // Everything after "--" is taken as it stands, so a preset's name may begin with '-'. A
      // second "--" is an ordinary argument.
      for (++i; i < argc; ++i) o.args.push_back(argv[i]);
      break;
    }
    if (a.rfind("--", 0) == 0) {
      // "--name=value" and "--name value" alike.
      const auto eq = a.find('=');
      // Without a '=' eq is npos, and substr returns the whole argument. The split is at the first
      // '=', so "--out-dir=a=b" has the value "a=b".
      const std::string name = a.substr(0, eq);
      std::optional<std::string> attached;
      if (eq != std::string::npos) attached = a.substr(eq + 1);
      const OptionRow* row = optionNamed(name);
      if (!row) command_line::unknownOption("quenor-render", name);
      // A value such as the one in "--quiet=1" would otherwise be dropped without a word.
      if (!row->value && attached) usageError("option '" + name + "' takes no value");
      row->apply(o, row->value ? valueOf(name, attached) : "");
    } else if (command_line::isOption(a)) {
      // Letters bundle as -qh; a letter that takes a value takes the rest of the argument, or
      // the next argument when it is the last.
      for (std::size_t k = 1; k < a.size(); ++k) {
        const std::string name = std::string("-") + a[k];
        const OptionRow* row = optionLettered(a[k]);
        if (!row) command_line::unknownOption("quenor-render", a.size() == 2 ? a : name);
        if (!row->value) {
          row->apply(o, "");
          continue;
        }
        std::optional<std::string> attached;
        if (k + 1 < a.size()) attached = a.substr(k + 1);
        row->apply(o, valueOf(name, attached));
        // The value has used up the rest of this argument; going on would read its characters as
        // option letters.
        break;
      }
    } else {
      // A lone "-" arrives here too, since isOption wants more than one character, and so it can
      // stand as OUTPUT for standard output.
      o.args.push_back(a);
    }
  }
  // Runs only once every argument has been read, so the result does not depend on the order of the
  // options.
  checkTogether(o);
  return o;
}

// Splits the text at its commas and returns only with exactly sixteen levels, each 0 ... 99;
// everything else is a usage error. parseOptions keeps the text unread, so a wrong level is
// reported when the run calls this, not while the options are parsed.
std::array<int16_t, 16> parseHarmonics(const std::string& text) {
  std::array<int16_t, 16> levels{};
  std::size_t n = 0, start = 0;
  while (true) {
    const auto comma = text.find(',', start);
    // Two commas in a row, a comma at the end or an empty text give an empty item, which has no
    // digits and is refused below as no whole number.
    const std::string item =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // Tested before the item is looked at, so a seventeenth item is reported as one too many
    // whatever it holds, and the write to levels[n] stays within the array.
    if (n >= levels.size())
      usageError("--harmonics takes sixteen levels separated by commas, not more");
    // A leading '-' is not counted as a digit, so "-5" is accepted as a whole number and then
    // refused for its range, which is the fitting message. "-" alone has 0 digits and is no
    // number.
    const std::size_t digits = item.size() - (item.rfind('-', 0) == 0 ? 1 : 0);
    bool whole = digits > 0;
    for (std::size_t k = item.size() - digits; k < item.size(); ++k)
      if (!std::isdigit(static_cast<unsigned char>(item[k]))) whole = false;
    if (!whole) usageError("harmonic level '" + item + "' is not a whole number");
    // More than six digits are not converted, so strtol cannot overflow; 1000000 stands in for
    // them and fails the range test that follows.
    const long v = digits > 6 ? 1000000 : std::strtol(item.c_str(), nullptr, 10);
    if (v < 0 || v > 99) usageError("harmonic level " + item + " is outside 0 ... 99");
    levels[n++] = static_cast<int16_t>(v);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // More than sixteen have been refused in the loop, so here n can only be too small.
  if (n != levels.size())
    usageError("--harmonics takes sixteen levels separated by commas, not " + std::to_string(n));
  return levels;
}

}  // namespace quenor
