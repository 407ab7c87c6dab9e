// The command line in-process: each option a row of src/app/Options.cpp, what the rows set, the
// one line a wrong value costs, and every row's line in the README.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Options.h"
#include "support/TestSupport.h"

namespace {

// Parses `args` (after the program's name); the status, and what went to standard error.
int parse(std::vector<std::string> args, Options& out, std::string* said = nullptr) {
    // The program's name goes in before any pointer is taken, because inserting into the vector
    // afterwards could move the strings and leave the earlier pointers dangling.
    args.insert(args.begin(), "lumo");
    std::vector<char*> argv;
    // Each pointer points into `args`, a copy this function owns, so every pointer stays valid
    // until parseOptions returns.
    for (std::string& a : args) argv.push_back(a.data());
    ::testing::internal::CaptureStderr();
    // Standard error is captured around the parse, so a test can read the one line a wrong value
    // prints and no message reaches the test log.
    const int status = parseOptions(int(argv.size()), argv.data(), out);
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (said) *said = err;
    return status;
}

// A status of -1 is what every accepted command line returns here; the wrong values in the next
// test return 2 instead.
TEST(Options, EachRowSetsItsField) {
    Options o;
    // An empty line sets no switch, keeps vsync on, and leaves `english` at -1, which is how the
    // start-up tests' default Options reach the Language dialog.
    ASSERT_EQ(parse({}, o), -1);
    EXPECT_FALSE(o.windowed || o.fullscreen || o.haveStart || o.check || o.makeNew || o.haveFrom || o.haveTo);
    EXPECT_TRUE(o.vsync);
    EXPECT_EQ(o.english, -1);

    Options a;
    // --size is split at the 'x' into width 1024 and height 768, and "--lang es" turns `english`
    // from -1 to 0.
    ASSERT_EQ(parse({"--windowed", "--size", "1024x768", "--lang", "es", "--start", "12.5", "--no-sound",
                     "--no-vsync", "--author", "--script", "s/show.xml"},
                    a),
              -1);
    EXPECT_TRUE(a.windowed && a.noSound && a.author && a.haveStart);
    EXPECT_FALSE(a.vsync);
    EXPECT_EQ(a.width, 1024);
    EXPECT_EQ(a.height, 768);
    EXPECT_EQ(a.english, 0);
    EXPECT_FLOAT_EQ(a.start, 12.5f);
    EXPECT_EQ(a.script, "s/show.xml");

    Options c;
    // --to comes before --from here and is still accepted, so the check that 9 lies after 3 is
    // made only once both values are read.
    ASSERT_EQ(parse({"--capture", "out.mkv", "--fps", "24", "--to", "9", "--from", "3"}, c), -1);
    EXPECT_EQ(c.capture, "out.mkv");
    EXPECT_EQ(c.fps, 24);
    EXPECT_TRUE(c.haveFrom && c.haveTo);
    EXPECT_FLOAT_EQ(c.from, 3);
    EXPECT_FLOAT_EQ(c.to, 9);

    // --check without a file checks --script's, else demotest.xml, wherever it stands.
    for (const auto& args : std::vector<std::vector<std::string>>{{"--check"}, {"--check", "--script", "x/a.xml"},
                                                                   {"--check", "b.xml", "--script", "x/a.xml"}}) {
        Options k;
        ASSERT_EQ(parse(args, k), -1);
        EXPECT_TRUE(k.check);
        // The argument count picks the case: 1 gives the default demotest.xml, 3 gives --script's
        // file, and 4 gives b.xml, so a named file wins over --script even when --script follows
        // it.
        EXPECT_EQ(k.checkFile, args.size() == 1 ? "demotest.xml" : args.size() == 3 ? "x/a.xml" : "b.xml");
    }
    Options p;
    // "3/4" is split into part 3 of 4 parts; --capture has to be on the same line, or the parse
    // fails with "--part: needs --capture".
    ASSERT_EQ(parse({"--part", "3/4", "--capture", "s3.png"}, p), -1);
    EXPECT_EQ(p.part, 3);
    EXPECT_EQ(p.parts, 4);
    Options j;
    // --join keeps every name after it, in order, with the output first; the wrong-value table
    // shows that an output with no inputs is refused.
    ASSERT_EQ(parse({"--join", "out.mp4", "s1.mkv", "s2.mkv"}, j), -1);
    EXPECT_EQ(j.join, (std::vector<std::string>{"out.mp4", "s1.mkv", "s2.mkv"}));

    // --osc: loopback unless an address is given; --midi with or without a port's name.
    Options m;
    // The --osc text is kept as written, and a bare --midi leaves the port name empty when no word
    // follows it.
    ASSERT_EQ(parse({"--osc", "0.0.0.0:9000", "--midi"}, m), -1);
    EXPECT_EQ(m.osc, "0.0.0.0:9000");
    EXPECT_TRUE(m.midi);
    EXPECT_EQ(m.midiPort, "");
    Options m2;
    // A word after --midi that isn't an option becomes the port name, and --osc accepts a port
    // without an address.
    ASSERT_EQ(parse({"--midi", "nanoKONTROL", "--osc", "9000"}, m2), -1);
    EXPECT_EQ(m2.midiPort, "nanoKONTROL");
    EXPECT_EQ(m2.osc, "9000");
    Options n;
    ASSERT_EQ(parse({"--new", "myshow"}, n), -1);
    EXPECT_TRUE(n.makeNew);
    EXPECT_EQ(n.newShow, "myshow");

    // --sync: a name, an IPv4 or a bracketed IPv6 address, and a port; before --author or after.
    const struct {
        std::vector<std::string> args;
        const char* host;
        uint16_t port;
    } editors[] = {{{"--author", "--sync", "localhost:1338"}, "localhost", 1338},
                   {{"--sync", "127.0.0.1:9", "--author"}, "127.0.0.1", 9},
                   {{"--author", "--sync", "[::1]:65535"}, "::1", 65535}};
    for (const auto& e : editors) {
        Options s;
        // Each row is labelled by its host so that a failing row can be identified.
        ASSERT_EQ(parse(e.args, s), -1) << e.host;
        EXPECT_EQ(s.syncHost, e.host);
        EXPECT_EQ(s.syncPort, e.port);
    }
}

// Some rows expect the full line, including the "lumo:" prefix and the help hint; others expect
// only a fragment, for example the option's name.
TEST(Options, AWrongValueIsOneLineNamingItAndStatusTwo) {
    const struct {
        std::vector<std::string> args;
        const char* said;
    } wrong[] = {
        {{"--size", "12x9"}, "lumo: --size: '12x9' is not WxH with sides from 16 to 8192 (see lumo --help)\n"},
        {{"--size", "0800x600x"}, "--size"},
        {{"--capture", ""}, "lumo: --capture: no file named (see lumo --help)\n"},
        {{"--from", "5", "--to", "5"}, "lumo: --to must lie after --from (see lumo --help)\n"},
        {{"--to", "2", "--from", "3"}, "lumo: --to must lie after --from (see lumo --help)\n"},
        {{"--windowed", "--fullscreen"}, "--fullscreen"},
        {{"--lang", "fr"}, "--lang"},
        {{"--start", "nan"}, "--start"},
        {{"--fps", "0"}, "--fps"},
        {{"--bogus"}, "--bogus"},
        {{"--sync", "localhost:1338"}, "lumo: --sync: needs --author (the editor edits the show in author mode)"},
        {{"--author", "--sync", "localhost"}, "'localhost' is not HOST:PORT"},
        {{"--author", "--sync", "::1:1338"}, "an IPv6 address goes in brackets"},
        {{"--author", "--sync", "host:0"}, "'0' is not a port from 1 to 65535"},
        {{"--author", "--sync", "host:70000"}, "'70000' is not a port"},
        {{"--author", "--sync", ":1338"}, "names no host"},
        {{"--author", "--sync", "[::1]1338"}, "is not [ADDRESS]:PORT"},
        {{"--capture", "s.mkv", "--part", "0/4"}, "--part: '0/4' is not K/N"},
        {{"--capture", "s.mkv", "--part", "5/4"}, "--part: '5/4' is not K/N"},
        {{"--capture", "s.mkv", "--part", "1/-4"}, "--part: '1/-4' is not K/N"},
        {{"--capture", "s.mkv", "--part", "1/99999999999"}, "--part"},
        {{"--part", "1/4"}, "--part: needs --capture"},
        {{"--capture", "s.mp4", "--part", "1/4"}, "--part: a slice must be lossless to be joined: .mkv"},
        {{"--join", "out.mkv"}, "--join"},
        {{"--osc", "90000"}, "lumo: --osc: '90000' is not [ADDRESS:]PORT with a port 0-65535 (see lumo --help)\n"},
        {{"--osc", "1.2.3:9000"}, "lumo: --osc: '1.2.3:9000' is not [ADDRESS:]PORT with an IPv4 address"},
        {{"--osc", "127.0.0.1:"}, "--osc"},
    };
    for (const auto& w : wrong) {
        Options o;
        std::string said;
        // Each wrong row is labelled by its first argument, so a failure names the option it
        // tests.
        EXPECT_EQ(parse(w.args, o, &said), 2) << w.args[0];
        EXPECT_NE(said.find(w.said), std::string::npos) << said;
        // All of standard error must hold exactly one newline, so a second message or an
        // unfinished one fails here.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

// Adding an option is its row, its function and its line in the README's table of options.
TEST(Options, EveryRowHasItsLineInTheReadme) {
    // DEMO_SOURCE_DIR is a string literal that is joined with "/README.md" at compile time.
    const std::string readme = testing_support::readFile(DEMO_SOURCE_DIR "/README.md");
    int count = 0;
    // optionNames returns the table of names and writes its length into `count`.
    const char* const* names = optionNames(count);
    // Requiring more than ten names stops an empty table from passing the loop below without
    // checking anything.
    ASSERT_GT(count, 10);
    // Each name is searched for with a leading backtick, so it has to appear as the start of a
    // code span in the README; plain prose doesn't count.
    for (int i = 0; i < count; ++i)
        EXPECT_NE(readme.find(std::string("`") + names[i]), std::string::npos) << names[i];
}

}  // namespace
