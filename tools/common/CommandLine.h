// The tools' command lines, read with CLI11: --help prints the usage, a wrong option or value
// is named on standard error.
#pragma once

#include <CLI/CLI.hpp>

// True to go on; otherwise `status` is what the tool exits with: 0 after --help, 2 after a wrong
// option or value.
inline bool parseCommandLine(CLI::App& app, int argc, char** argv, int& status) {
    try {
        app.parse(argc, argv);
        return true;
    } catch (const CLI::ParseError& e) {
        status = app.exit(e) == 0 ? 0 : 2;
        return false;
    }
}
