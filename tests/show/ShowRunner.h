// Runs the staged show as a person would: a copy of the show folder, the real program, its
// window found and driven on the X display through XTest, its pictures read back.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "support/TestSupport.h"

// Waits until `state` holds, up to `seconds` (a slow machine takes longer to get there).
bool waitFor(const std::function<bool()>& state, double seconds = 60);

class ShowRunner {
public:
    ShowRunner();  // copies the staged show into a scratch folder
    ~ShowRunner(); // ends the program if it still runs

    const std::string& folder() const { return dir_.path(); }
    std::string file(const std::string& name) const { return dir_.file(name); }

    void start(const std::vector<std::string>& options = {});   // runs ./lumo in the folder
    // Runs ./lumo with these options to its end; returns its status, its standard output in *out.
    int run(const std::string& options, std::string* out = nullptr);
    // Runs the show's start-up sequence in a child process, from the folder, with the byte sum
    // of the folder's script built in (so a test may change the script).
    void startInProcess();
    // Waits for the program to end; returns its exit status, or -1000 on a time-out.
    int wait(double seconds);
    bool running();
    std::string errors() const;             // what it wrote on standard error

    // The program's top-level window, once one with this title is mapped (0 after a time-out).
    unsigned long findWindow(const std::string& title, double seconds);
    std::string windowTitle(unsigned long window);
    // The window's size in pixels.
    void windowSize(unsigned long window, int& w, int& h);
    // Presses and releases a key (an X keysym) with the pointer over the window.
    void tap(unsigned long window, unsigned long keysym, double holdSeconds = 0.15);
    void hold(unsigned long keysym, bool down);
    // The pixel at (x, y) of the window, top-left origin.
    std::array<int, 3> pixel(unsigned long window, int x, int y);
    // Mean brightness (0-255) of the window's content, and of a rectangle of it.
    double brightness(unsigned long window, int x = 0, int y = 0, int w = 800, int h = 600);
    // Mean colour (R, G, B) of a rectangle of the window.
    std::array<double, 3> meanColour(unsigned long window, int x, int y, int w, int h);
    // Share (0-1) of the rectangle's pixels that are bright and warm: red above 150 and at least
    // 60 above blue (sparks, fire, the amber letters).
    double warmShare(unsigned long window, int x, int y, int w, int h);
    // Saves the window's picture as DEMO_BINARY_DIR/screens/<name>.ppm (for a person to look at).
    void save(unsigned long window, const std::string& name);

private:
    bool forkShow();

    testing_support::ScratchDir dir_;
    int pid_ = -1;
    int status_ = -1000;
    void* display_ = nullptr;
};

// What `lumo --check` wrote: its last line (with its newline), and whether every line before it
// is a note ("FILE:LINE: note: ...", a model's size) of the script `prefix` names.
inline std::string lastLine(const std::string& text) {
    const size_t before = text.size() > 1 ? text.rfind('\n', text.size() - 2) : std::string::npos;
    return before == std::string::npos ? text : text.substr(before + 1);
}

inline bool onlyNotesBefore(const std::string& text, const std::string& prefix) {
    const std::string rest = text.substr(0, text.size() - lastLine(text).size());
    size_t at = 0;
    while (at < rest.size()) {
        const size_t end = rest.find('\n', at);
        const std::string line = rest.substr(at, end - at);
        if (line.rfind(prefix, 0) != 0 || line.find(": note: ") == std::string::npos) return false;
        at = end + 1;
    }
    return true;
}
