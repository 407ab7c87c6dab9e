/*
 * Reads the command line with CLI11 from one table of option rows. parseOptions registers every
 * row in table order and then parses. A refused value becomes one line on standard error and
 * status 2, --help and --version print and give 0, and -1 means go on. Sizes, times and K/N values
 * are read by digit parsers that bound the length before multiplying. A compile-time check keeps
 * every row complete and every name unique, and optionNames gives the names in the same order.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "capture/CaptureTarget.h"
#include "tracks/SyncClient.h"
#include "capture/SliceTag.h"
#include "control/OscPort.h"

#ifndef LUMO_VERSION
// Used only when the build gives no version of its own; it is what --version prints after "lumo ".
#define LUMO_VERSION "1.1"
#endif

// Printed as the footer of --help; each line already carries its indent and newline, so it is
// printed as is.
const char* const kAuthorKeysHelp =
    "Author keys (with --author, beside the interactive keys):\n"
    "  Space            pause / resume (the picture stays live)\n"
    "  Left / Right     seek back / forward 1 s\n"
    "  Down / Up        seek back / forward 10 s\n"
    "  Page Up / Down   jump to the previous / next event\n"
    "  F5               back to the start time\n"
    "  - / =            slower / faster playback (0.25x to 2x; the music is muted off 1x)\n"
    "  F1               heads-up display on / off\n"
    "  F2               timeline strip on / off (click it to seek)\n"
    "  F3               the script's problems (the checker's, at every reload) on / off\n"
    "  F8               screenshot of the frame, beside the script, named by music time\n"
    "  F12              record live values into tracks / stop and save them (with --osc or --midi)\n";

namespace {

// The bounds of each side. The message thrown in addSize spells out the same numbers, so the two
// change together.
constexpr int SIDE_MIN = 16, SIDE_MAX = 8192;

// One side of a size: digits only (no sign, no space), from 16 to 8192, read without overflow.
bool parseSide(const std::string& text, int& side) {
    // Five digits at most caps the value at 99999 before any multiply, so the int cannot overflow.
    // For example, "100000" is refused on length alone, while "08192" passes as 8192.
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    side = value;
    // For example, "15" gives false, while "16" and "8192" give true.
    return value >= SIDE_MIN && value <= SIDE_MAX;
}

// "800x600" into two sizes from 16 to 8192.
bool parseSize(const std::string& text, int& w, int& h) {
    // The first x or X splits the text. "800x600" gives 800 and 600; "800x600x2" fails because
    // "600x2" holds a non-digit; "x600" fails because the left side is empty.
    const size_t x = text.find_first_of("xX");
    return x != std::string::npos && parseSide(text.substr(0, x), w) && parseSide(text.substr(x + 1), h);
}

// A music time: a finite number of seconds from 0 to a million (NaN passes a range check).
const CLI::Validator kMusicTime(
    [](std::string& text) -> std::string {
        char* end = nullptr;
        // strtod skips leading spaces but must consume the rest. "12abc" stops at 'a' and is
        // refused, and "" leaves end at the start. isfinite refuses infinity and NaN before the
        // bounds are compared.
        const double value = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || *end != '\0' || !std::isfinite(value) || value < 0 || value > 1e6)
            return "'" + text + "' is not a number of seconds from 0 to 1000000";
        // An empty message tells CLI11 the value passed.
        return {};
    },
    "SECONDS");

// One command-line option: its name, its help, and the function that adds it to the parser,
// bound to its field of Options, with its check. A value it refuses throws a ValidationError
// naming it (one line, status 2). The parser runs the options' callbacks in the table's order,
// so an option may read what an earlier row set (--to reads --from, --check reads --script).
// A new option is one row, one function and its line in the README.
struct OptionRow {
    const char* name;
    const char* help;
    // Takes the row itself so one function can use its name and help. It returns the option CLI11
    // made, with any check chained onto it.
    CLI::Option* (*add)(CLI::App& app, const OptionRow& row, Options& out);
};

CLI::Option* addWindowed(CLI::App& app, const OptionRow& row, Options& out) {
    return app.add_flag(row.name, out.windowed, row.help);
}
CLI::Option* addFullscreen(CLI::App& app, const OptionRow& row, Options& out) {
    // excludes finds --windowed among the options already added, so the --windowed row stays above
    // this one.
    return app.add_flag(row.name, out.fullscreen, row.help)->excludes("--windowed");
}
CLI::Option* addSize(CLI::App& app, const OptionRow& row, Options& out) {
    return app.add_option_function<std::string>(
        row.name,
        [&out](const std::string& text) {
            if (!parseSize(text, out.width, out.height))
                throw CLI::ValidationError("--size", "'" + text + "' is not WxH with sides from 16 to 8192");
        },
        row.help);
}
CLI::Option* addLang(CLI::App& app, const OptionRow& row, Options& out) {
    return app.add_option_function<std::string>(
                  row.name, [&out](const std::string& lang) { out.english = lang == "en" ? 1 : 0; }, row.help)
        ->check(CLI::IsMember({"en", "es"}));
}
CLI::Option* addStart(CLI::App& app, const OptionRow& row, Options& out) {
    return app.add_option_function<float>(
                  row.name,
                  [&out](float t) {
                      out.start = t;
                      // The flag marks the time as given, since 0 is itself a valid start.
                      out.haveStart = true;
                  },
                  row.help)
        ->check(kMusicTime);
}
CLI::Option* addScript(CLI::App& app, const OptionRow& row, Options& out) {
    return app.add_option(row.name, out.script, row.help);
}
CLI::Option* addNoSound(CLI::App& app, const OptionRow& row, Options& out) {
    return app.add_flag(row.name, out.noSound, row.help);
}
CLI::Option* addNoVsync(CLI::App& app, const OptionRow& row, Options& out) {
    // Only ever clears vsync; the flag's count is ignored.
    return app.add_flag(row.name, [&out](int64_t) { out.vsync = false; }, row.help);
}
CLI::Option* addAuthor(CLI::App& app, const OptionRow& row, Options& out) {
    return app.add_flag(row.name, out.author, row.help);
}
CLI::Option* addCapture(CLI::App& app, const OptionRow& row, Options& out) {
    // Built once, on the first call, by appending the capture kinds to the row's help, which ends
    // in ": " for that reason.
    static const std::string help = std::string(row.help) + capture::kindsInWords();
    return app.add_option_function<std::string>(
        row.name,
        [&out](const std::string& file) {
            // An empty capture field is how addPart tells that --capture was not given, so an
            // empty name cannot be stored.
            if (file.empty()) throw CLI::ValidationError("--capture", "no file named");
            out.capture = file;
        },
        help);
}
CLI::Option* addFps(CLI::App& app, const OptionRow& row, Options& out) {
    // The number is range-checked before fps takes it; without --fps the field keeps its default.
    return app.add_option(row.name, out.fps, row.help)->check(CLI::Range(1, 240));
}
CLI::Option* addFrom(CLI::App& app, const OptionRow& row, Options& out) {
    return app.add_option_function<float>(
                  row.name,
                  [&out](float t) {
                      out.from = t;
                      // The flag marks --from as given, since 0 is a valid time; --to compares
                      // against it only when it is set.
                      out.haveFrom = true;
                  },
                  row.help)
        ->check(kMusicTime);
}
CLI::Option* addTo(CLI::App& app, const OptionRow& row, Options& out) {
    return app.add_option_function<float>(
                  row.name,
                  [&out](float t) {
                      out.to = t;
                      out.haveTo = true;
                      // For example, --from 10 --to 10 is refused and --from 10 --to 10.5 passes.
                      // With --to alone nothing is compared.
                      if (out.haveFrom && out.to <= out.from)
                          throw CLI::ValidationError("--to must lie after --from");
                  },
                  row.help)
        ->check(kMusicTime);
}
// "K/N": digits only, 1 <= K <= N <= kPartsMax.
bool parsePart(const std::string& text, int& part, int& parts) {
    const size_t slash = text.find('/');
    // A slash with digits on both sides, and ten digits at most between the two numbers. "3/4"
    // passes; "/4", "3/" and "34" are refused.
    if (slash == std::string::npos || slash == 0 || slash + 1 == text.size() || text.size() > 11) return false;
    long k = 0, n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == slash) continue;
        if (text[i] < '0' || text[i] > '9') return false;
        // Digits before the slash build K, and digits after it build N.
        long& v = i < slash ? k : n;
        v = v * 10 + (text[i] - '0');
    }
    // For example, "0/4" and "5/4" are refused, as is any N above kPartsMax. part and parts are
    // written only after every test passes.
    if (k < 1 || n < 1 || k > n || n > capture::kPartsMax) return false;
    part = int(k);
    parts = int(n);
    return true;
}
CLI::Option* addPart(CLI::App& app, const OptionRow& row, Options& out) {
    return app.add_option_function<std::string>(
                  row.name,
                  [&out](const std::string& text) {
                      if (!parsePart(text, out.part, out.parts))
                          throw CLI::ValidationError("--part", "'" + text + "' is not K/N with 1 <= K <= N <= " +
                                                                   std::to_string(capture::kPartsMax));
                      capture::CaptureTarget target;
                      std::string why;
                      // --capture's row is above, so its value is already in place.
                      if (out.capture.empty()) throw CLI::ValidationError("--part", "needs --capture");
                      // Only a kind that is known and lossy is refused here; when chooseTarget
                      // finds no kind, --part passes.
                      if (capture::chooseTarget(out.capture, target, why) && !target.kind->lossless)
                          throw CLI::ValidationError("--part", "a slice must be lossless to be joined: " +
                                                                   capture::losslessKindsInWords() + ", not ." +
                                                                   target.kind->name);
                  },
                  row.help)
        ->type_name("K/N");
}
CLI::Option* addJoin(CLI::App& app, const OptionRow& row, Options& out) {
    return app.add_option(
                  row.name,
                  [&out](const CLI::results_t& names) {
                      // Every name is kept, output first. expected allows 2 to kPartsMax + 1
                      // names: one output and up to kPartsMax slices. Returning true tells CLI11
                      // the values were taken.
                      for (const std::string& name : names)
                          if (name.empty()) throw CLI::ValidationError("--join", "an empty file name");
                      out.join = names;
                      return true;
                  },
                  row.help)
        ->expected(2, capture::kPartsMax + 1)
        ->type_name("OUT PART…");
}
CLI::Option* addNew(CLI::App& app, const OptionRow& row, Options& out) {
    return app.add_option_function<std::string>(
                  row.name,
                  [&out](const std::string& folder) {
                      out.newShow = folder;
                      // makeNew is set even for an empty folder name, which makeNewShow then
                      // refuses with its own message.
                      out.makeNew = true;
                  },
                  row.help)
        ->type_name("DIR");
}
CLI::Option* addCheck(CLI::App& app, const OptionRow& row, Options& out) {
    return app.add_option(
                  row.name,
                  [&out](const CLI::results_t& file) {
                      out.check = true;
                      // Zero or one value. For example, "--script show/a.xml --check" checks
                      // show/a.xml, and "--check" alone, or with an empty name, checks
                      // demotest.xml.
                      out.checkFile = file.empty() ? std::string() : file[0];
                      if (out.checkFile.empty()) out.checkFile = out.script.empty() ? "demotest.xml" : out.script;
                      return true;
                  },
                  row.help)
        ->expected(0, 1)
        ->type_name("TEXT");
}
CLI::Option* addSync(CLI::App& app, const OptionRow& row, Options& out) {
    return app.add_option_function<std::string>(
                  row.name,
                  [&out](const std::string& text) {
                      // Because --author's row is handled first, "--sync localhost:1338 --author"
                      // passes in either order on the command line.
                      if (!out.author)
                          throw CLI::ValidationError("--sync", "needs --author (the editor edits the show in author mode)");
                      tracks::SyncAddress address;
                      std::string why;
                      if (!tracks::parseSyncAddress(text, address, why)) throw CLI::ValidationError("--sync", why);
                      out.syncHost = address.host;
                      out.syncPort = address.port;
                  },
                  row.help)
        ->type_name("HOST:PORT");
}
CLI::Option* addOsc(CLI::App& app, const OptionRow& row, Options& out) {
    return app.add_option_function<std::string>(
                  row.name,
                  [&out](const std::string& spec) {
                      std::string address, error;
                      int port = 0;
                      // The spec is parsed here only to refuse a bad one. The parsed address and
                      // port are dropped, and only the text is kept in osc.
                      if (!control::parseListenAddress(spec, address, port, error))
                          throw CLI::ValidationError("--osc", error);
                      out.osc = spec;
                  },
                  row.help)
        ->type_name("[ADDRESS:]PORT");
}
CLI::Option* addMidi(CLI::App& app, const OptionRow& row, Options& out) {
    return app.add_option(
                  row.name,
                  [&out](const CLI::results_t& name) {
                      out.midi = true;
                      // With no value, midiPort stays empty, which stands for the virtual port.
                      out.midiPort = name.empty() ? std::string() : name[0];
                      return true;
                  },
                  row.help)
        ->expected(0, 1)
        ->type_name("PORT-NAME");
}

// Row order is parse order, so --from stays above --to, --capture above --part, --script above
// --check, --author above --sync, and --windowed above --fullscreen.
constexpr OptionRow kOptions[] = {
    {"--windowed", "Open a window (resizable; the picture follows, letterboxed), without asking", addWindowed},
    {"--fullscreen",
     "Full screen at the desktop's size, letterboxed, without asking (with --size: the picture is drawn at that "
     "size and scaled)",
     addFullscreen},
    {"--size", "Window size WxH; the 800x600 picture is scaled, 4:3 letterboxed", addSize},
    {"--lang", "Greetings language, without asking", addLang},
    {"--start", "Start at this music time (seconds, or orders for a module)", addStart},
    {"--script", "Another project script; its folder becomes the show's folder", addScript},
    {"--no-sound", "Play silently on the system clock", addNoSound},
    {"--no-vsync", "Do not wait for the display (benchmarks)", addNoVsync},
    {"--author", "Author mode: live reload, transport keys, heads-up display", addAuthor},
    {"--sync", "Author mode: edit the tracks live from a sync-tracker editor at HOST:PORT (e.g. localhost:1338)",
     addSync},
    {"--capture", "Render the show, without a window, into FILE: ", addCapture},
    {"--fps", "Capture: frames a second (default 60)", addFps},
    {"--from", "Capture: the music time to start at (default: the start time)", addFrom},
    {"--to", "Capture: the music time to end at (default: the music's end)", addTo},
    {"--part", "Capture: only slice K of N of the frames (a lossless kind), to be joined with --join", addPart},
    {"--join", "Join the slices PART… (in their order K) into OUT (.mkv by stream copy, .mp4 encoded once, .png) "
               "and end", addJoin},
    {"--new",
     "Make a starter show in DIR (a new or empty folder) and end: a script with every section, music, a skin, a "
     "model; play it with --script",
     addNew},
    {"--check", "Check a script (default demotest.xml) and end", addCheck},
    {"--osc",
     "Take OSC messages over UDP on PORT (the script's <controls>, /lumo/seek, /lumo/pause, /lumo/speed, /lumo/row); "
     "only from this machine unless an ADDRESS is given (0.0.0.0: every network)",
     addOsc},
    {"--midi", "Take MIDI from a virtual port called Lumo, or from the port named (ALSA sequencer)", addMidi},
};

// Every row is a long option with its help and its function, and no two share a name.
template <size_t N>
constexpr bool everyRowComplete(const OptionRow (&rows)[N]) {
    for (size_t i = 0; i < N; ++i) {
        const char* name = rows[i].name;
        // A name must begin with "--" and have at least one more character, and the help must be
        // non-empty.
        if (!name || name[0] != '-' || name[1] != '-' || !name[2] || !rows[i].help || !rows[i].help[0] || !rows[i].add)
            return false;
        for (size_t j = 0; j < i; ++j) {
            // Compared by hand because strcmp cannot run at compile time. The loop stops at the
            // first differing character or at the end of a. Equal characters there mean both names
            // ended together, so they are the same name; "--a" against "--ab" stops at '\0'
            // against 'b'.
            const char *a = name, *b = rows[j].name;
            while (*a && *a == *b) ++a, ++b;
            if (*a == *b) return false;
        }
    }
    return true;
}
// A row with no help or function, or a repeated name, stops the build.
static_assert(everyRowComplete(kOptions), "an option row is incomplete or repeats a name");

}  // namespace

const char* const* optionNames(int& count) {
    // Static, so the returned pointers outlive the call. The array is refilled on each call with
    // the table's literal names, and count is the table's size (20 rows).
    static const char* names[std::size(kOptions)];
    for (size_t i = 0; i < std::size(kOptions); ++i) names[i] = kOptions[i].name;
    count = int(std::size(kOptions));
    return names;
}

int parseOptions(int argc, char** argv, Options& out) {
    CLI::App app{"Lumo: a real-time audiovisual show. Without options it plays demotest.xml from this folder.",
                 "lumo"};
    app.footer(kAuthorKeysHelp);
    app.set_version_flag("--version", std::string("lumo ") + LUMO_VERSION);
    // Each row's function registers its option on app, in table order.
    for (const OptionRow& row : kOptions) row.add(app, row, out);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::CallForVersion& e) {
        std::printf("%s\n", e.what());
        return 0;
    } catch (const CLI::ParseError& e) {
        // The ValidationErrors thrown by the rows' callbacks end here, as one line and status 2.
        std::fprintf(stderr, "lumo: %s (see lumo --help)\n", e.what());
        return 2;
    }
    // Parsed without a request to end, so the show goes on.
    return -1;
}
