// z2dpack: packs JPEG files into the show's Z2D files: a scene file (the loading picture's
// format, one named entry per sprite slot) or, with --skin, a skin file (a base picture and
// optionally a mask).
#include <cstdio>
#include <string>
#include <vector>

#include "common/CommandLine.h"
#include "common/SkinAsSeen.h"
#include "common/Z2DScenePacker.h"

int main(int argc, char** argv) {
    CLI::App app{"Packs JPEG files into the show's Z2D files:\n"
                 "  z2dpack out.z2d slot:name:file.jpg...                    a scene file (the loading picture)\n"
                 "  z2dpack --skin [--as-seen] out.z2d base.jpg [mask.jpg]   a skin file",
                 "z2dpack"};
    std::string out;
    std::vector<std::string> inputs;
    bool skin = false, asSeen = false;
    app.add_option("out", out, "the Z2D file to write (replaced only when all went well)")->required();
    // Because this option is required, at least one input is present, and the skin branch can read
    // inputs[0] without a check.
    app.add_option("inputs", inputs, "scene entries slot:name:file.jpg (slot 0-9), or with --skin "
                                     "base.jpg [mask.jpg]")
        ->required();
    app.add_flag("--skin", skin, "pack a skin file rather than a scene file");
    // needs("--skin") makes the parser reject --as-seen when it is given without --skin.
    app.add_flag("--as-seen", asSeen,
                 "take the skin's pictures as an image viewer shows them and its mask as white = "
                 "opaque, black = the background shows (the show draws skins turned half a turn "
                 "and its masks the other way round)")
        ->needs("--skin");
    int status = 0;
    // On help or bad arguments, the program exits with the status that parseCommandLine set.
    if (!parseCommandLine(app, argc, argv, status)) return status;

    if (skin) {
        // Only the upper bound is checked here, since the required option already guarantees one
        // file. Exit code 2 marks a usage error, and 1 marks a failed pack.
        if (inputs.size() > 2) {
            std::fprintf(stderr, "z2dpack: a skin takes a base picture and at most one mask, not %zu files\n",
                         inputs.size());
            return 2;
        }
        // When only a base picture is given, an empty path is passed in place of the mask.
        return packSkin(out, inputs[0], inputs.size() > 1 ? inputs[1] : std::string(), asSeen) ? 0 : 1;
    }
    std::vector<Z2DSceneEntry> entries;
    for (const std::string& arg : inputs) {
        Z2DSceneEntry e;
        // The first entry that fails to parse ends the program with status 1, before any scene
        // file is packed.
        if (!parseSceneEntry(arg.c_str(), e)) return 1;
        entries.push_back(e);
    }
    return packSceneFile(out, entries) ? 0 : 1;
}
