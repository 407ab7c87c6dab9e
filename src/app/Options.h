// The program's command line. Without options the show runs as it always has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Options {
    bool windowed = false;      // a window, without asking
    bool fullscreen = false;    // full screen, without asking
    int width = 0, height = 0;  // --size: the window's size (0: 800 x 600)
    int english = -1;           // --lang: 1 English, 0 Spanish, -1 ask
    bool haveStart = false;     // --start: a music time other than the script's
    float start = 0;
    std::string script;         // --script: the project script (its folder is the show's)
    bool noSound = false;
    bool author = false;
    bool check = false;         // --check: check the script and end
    std::string checkFile;
    bool vsync = true;          // --no-vsync turns the wait for the display off
    std::string capture;        // --capture FILE: render to a video file instead of a window
    int fps = 60;
    bool haveFrom = false, haveTo = false;
    float from = 0, to = 0;     // music times of the capture
    int part = 0, parts = 0;    // --part K/N: slice K of N of the capture's frames (0: the whole)
    std::vector<std::string> join;   // --join OUT PART…: the output, then the slices
    bool makeNew = false;       // --new DIR: make a starter show there and end
    std::string newShow;
    std::string syncHost;       // --sync HOST:PORT: a sync-tracker editor (author mode)
    uint16_t syncPort = 0;      // 0: no editor
    std::string osc;            // --osc [ADDRESS:]PORT: OSC over UDP (empty: none)
    bool midi = false;          // --midi [PORT-NAME]: the virtual port "Lumo", or the named one
    std::string midiPort;
};

// Reads the command line into `out`. Returns -1 to go on with the show, or the status to end
// with: 0 after --help or --version, 2 after a wrong option or value (one line on standard
// error names it).
int parseOptions(int argc, char** argv, Options& out);

// The names of the options, in the table's order (src/app/Options.cpp: one row each).
const char* const* optionNames(int& count);

// The author keys, as --help and the README list them.
extern const char* const kAuthorKeysHelp;
