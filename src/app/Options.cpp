#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#ifndef LUMO_VERSION
#define LUMO_VERSION "1.1"
#endif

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
    "  F8               screenshot of the frame, beside the script, named by music time\n";

namespace {

constexpr int SIDE_MIN = 16, SIDE_MAX = 8192;

// One side of a size: digits only (no sign, no space), from 16 to 8192, read without overflow.
bool parseSide(const std::string& text, int& side) {
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    side = value;
    return value >= SIDE_MIN && value <= SIDE_MAX;
}

// "800x600" into two sizes from 16 to 8192.
bool parseSize(const std::string& text, int& w, int& h) {
    const size_t x = text.find_first_of("xX");
    return x != std::string::npos && parseSide(text.substr(0, x), w) && parseSide(text.substr(x + 1), h);
}

// A music time: a finite number of seconds from 0 to a million (NaN passes a range check).
const CLI::Validator kMusicTime(
    [](std::string& text) -> std::string {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || *end != '\0' || !std::isfinite(value) || value < 0 || value > 1e6)
            return "'" + text + "' is not a number of seconds from 0 to 1000000";
        return {};
    },
    "SECONDS");

}  // namespace

int parseOptions(int argc, char** argv, Options& out) {
    CLI::App app{"Lumo: a real-time audiovisual show. Without options it plays demotest.xml from this folder.",
                 "lumo"};
    app.footer(kAuthorKeysHelp);
    app.set_version_flag("--version", std::string("lumo ") + LUMO_VERSION);

    std::string size, lang;
    auto* windowed = app.add_flag("--windowed", out.windowed, "Open a window (resizable; the picture follows, letterboxed), without asking");
    app.add_flag("--fullscreen", out.fullscreen, "Full screen at the desktop's size, letterboxed, without asking (with --size: the picture is drawn at that size and scaled)")->excludes(windowed);
    app.add_option("--size", size, "Window size WxH; the 800x600 picture is scaled, 4:3 letterboxed");
    app.add_option("--lang", lang, "Greetings language, without asking")->check(CLI::IsMember({"en", "es"}));
    app.add_option("--start", out.start, "Start at this music time (seconds, or orders for a module)")
        ->check(kMusicTime);
    app.add_option("--script", out.script, "Another project script; its folder becomes the show's folder");
    app.add_flag("--no-sound", out.noSound, "Play silently on the system clock");
    app.add_flag("--no-vsync", [&out](int64_t) { out.vsync = false; }, "Do not wait for the display (benchmarks)");
    app.add_flag("--author", out.author, "Author mode: live reload, transport keys, heads-up display");
    app.add_option("--capture", out.capture,
                   "Render the show, without a window, into FILE: .mp4 (H.264 + AAC), .mkv (lossless "
                   "FFV1 + FLAC), or .png (numbered pictures + a WAV)");
    app.add_option("--fps", out.fps, "Capture: frames a second (default 60)")->check(CLI::Range(1, 240));
    app.add_option("--from", out.from, "Capture: the music time to start at (default: the start time)")
        ->check(kMusicTime);
    app.add_option("--to", out.to, "Capture: the music time to end at (default: the music's end)")
        ->check(kMusicTime);
    app.add_option("--new", out.newShow, "Make a starter show in DIR (a new or empty folder) and end: a script "
                                         "with every section, music, a skin, a model; play it with --script")
        ->type_name("DIR");
    auto* check = app.add_option("--check", out.checkFile, "Check a script (default demotest.xml) and end")
                      ->expected(0, 1);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::CallForVersion& e) {
        std::printf("%s\n", e.what());
        return 0;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "lumo: %s (see lumo --help)\n", e.what());
        return 2;
    }
    if (!size.empty() && !parseSize(size, out.width, out.height)) {
        std::fprintf(stderr, "lumo: --size: '%s' is not WxH with sides from 16 to 8192 (see lumo --help)\n",
                     size.c_str());
        return 2;
    }
    if (app.count("--capture") > 0 && out.capture.empty()) {
        std::fprintf(stderr, "lumo: --capture: no file named (see lumo --help)\n");
        return 2;
    }
    if (!lang.empty()) out.english = lang == "en" ? 1 : 0;
    out.haveStart = app.count("--start") > 0;
    out.haveFrom = app.count("--from") > 0;
    out.haveTo = app.count("--to") > 0;
    if (out.haveFrom && out.haveTo && out.to <= out.from) {
        std::fprintf(stderr, "lumo: --to must lie after --from (see lumo --help)\n");
        return 2;
    }
    out.check = check->count() > 0;
    out.makeNew = app.count("--new") > 0;
    if (out.check && out.checkFile.empty()) out.checkFile = out.script.empty() ? "demotest.xml" : out.script;
    return -1;
}
