// A script's own greetings lines and key map: what the show plays from them, the bounds it
// keeps with a message naming the line, and F9 picking up an edited section.
#include <unistd.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "text/GreetingsText.h"

namespace {

using platform::VK_CONTROL;
using platform::VK_SHIFT;

const char kObjects[] =
    "<object name=\"white\" class=\"flash\" fadein=\"0.5\" fadeout=\"0.5\"><color r=\"1\" g=\"1\" b=\"1\"/></object>\n"
    "<object name=\"logo\" class=\"skin\" z=\"3\" fadein=\"0.1\" fadeout=\"0.1\"/>\n";

// Each test writes demotest.xml into its own folder, loads it, and then reads the scroller, the
// key map or the recorded scene calls.
class SectionsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A static shared by every scroller is reset here, so a last advance left over from an
        // earlier test cannot carry into this one's timing.
        GreetingsScroller::lastAdvanceMs = -1e12;
        engine->interactive = true;
        // The emitter starts on, so a press of the emitter key turns it off; the table below
        // expects zylEnableEmitter(spark,0).
        engine->emitterOn = true;
        engine->currentLayer = 2;
        // Moves into the test's folder so the relative "demotest.xml" is written and read there;
        // TearDown returns to DEMO_BINARY_DIR before the base teardown runs.
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(DEMO_BINARY_DIR), 0);
        EngineTest::TearDown();
    }
    // The project with the given sections after engine2D: with the two objects, `sections`
    // begins on line 9.
    void write(const std::string& sections, const std::string& objects = kObjects) {
        testing_support::writeFile("demotest.xml", "<?xml version=\"1.0\" ?>\n<demoproject>\n"
                                                   "<engineDEMO loadactions=\"1\" interactive=\"1\">\n</engineDEMO>\n"
                                                   "<engine2D>\n" + objects + "</engine2D>\n" + sections +
                                                   "</demoproject>\n");
    }
    void load() {
        // The 2D objects are loaded first because a key's flash or skin target is checked against
        // them.
        engine->loadObjects2D("demotest.xml");
        engine->loadGreetingsAndKeys("demotest.xml");
    }
    // Holds `held` for `passes` calls of handleKeys, then makes one call with nothing held. That
    // call ends the press, so the next press counts as a new one.
    void press(std::initializer_list<int> held, int passes = 1) {
        bool keys[256] = {};
        for (int k : held) keys[k] = true;
        for (int i = 0; i < passes; ++i) engine->handleKeys(keys);
        bool none[256] = {};
        engine->handleKeys(none);
    }
    // The messages the show printed while `fn` ran.
    template <typename Fn>
    std::string said(Fn fn) {
        // gtest's stderr capture collects every message the load prints, each with its file and
        // line.
        testing::internal::CaptureStderr();
        fn();
        return testing::internal::GetCapturedStderr();
    }
    std::vector<std::string> shownLines() {
        std::vector<std::string> lines;
        // Reads from 0 through lastLine inclusive, so one script line gives one entry.
        for (unsigned i = 0; i <= engine->scroller.lastLine(); ++i) lines.push_back(engine->scroller.line(int(i)));
        return lines;
    }
};

// The English section has an empty <line/> and a CDATA line with padding. The English case expects
// both unchanged, so lines are neither dropped nor trimmed.
const char kBothLanguages[] =
    "<greetings lang=\"es\">\n<line>hola</line>\n<line>amigos</line>\n</greetings>\n"
    "<greetings lang=\"en\">\n<line>hello</line>\n<line/>\n<line><![CDATA[   friends   ]]></line>\n</greetings>\n";

struct GreetingsCase {
    const char* name;
    std::string sections;
    bool english;
    std::vector<std::string> lines;   // empty: nothing is shown
    // When true, the script has no usable section and the scroller must keep its built-in table
    // for the chosen language.
    bool builtIn;
};

class GreetingsChoice : public SectionsTest, public ::testing::WithParamInterface<GreetingsCase> {};

TEST_P(GreetingsChoice, PlaysTheScriptsLinesOfTheChosenLanguage) {
    const GreetingsCase& c = GetParam();
    write(c.sections);
    // The language is chosen before the load, so the load picks the matching section.
    if (c.english) engine->scroller.useEnglish();
    load();
    EXPECT_EQ(engine->scroller.scriptLines(), !c.builtIn);
    if (c.builtIn) {
        EXPECT_STREQ(engine->scroller.line(0), c.english ? englishGreetings[0] : spanishGreetings[0]);
        EXPECT_EQ(engine->scroller.lastLine(), unsigned(c.english ? ENGLISH_LINES : SPANISH_LINES) - 1);
        return;
    }
    EXPECT_EQ(engine->scroller.active(), !c.lines.empty());
    if (c.lines.empty()) return;
    EXPECT_EQ(shownLines(), c.lines);
    // Reading one past the last line gives an empty string.
    EXPECT_STREQ(engine->scroller.line(int(c.lines.size())), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, GreetingsChoice,
    ::testing::Values(
        GreetingsCase{"English", kBothLanguages, true, {"hello", "", "   friends   "}, false},
        GreetingsCase{"Spanish", kBothLanguages, false, {"hola", "amigos"}, false},
        GreetingsCase{"NoLanguageServesBoth", "<greetings>\n<line>hi</line>\n</greetings>\n", false, {"hi"}, false},
        GreetingsCase{"TheOtherLanguageRatherThanNone", "<greetings lang=\"es\">\n<line>hola</line>\n</greetings>\n",
                      true, {"hola"}, false},
        GreetingsCase{"AnEmptySectionShowsNothing", "<greetings lang=\"en\"/>\n", true, {}, false},
        GreetingsCase{"NoSectionKeepsTheBuiltInEnglish", "", true, {}, true},
        GreetingsCase{"NoSectionKeepsTheBuiltInSpanish", "", false, {}, true}),
    [](const ::testing::TestParamInfo<GreetingsCase>& p) { return std::string(p.param.name); });

// The script's three lines are typed a line every four seconds and start over after the third.
TEST_F(SectionsTest, TheScriptsLinesPlayInTheGreetingsLayout) {
    write("<greetings>\n<line>one</line>\n<line>two</line>\n<line>three</line>\n</greetings>\n");
    load();
    // Each update adds 4000 ms. The first moves `last` from 0 to 1, the third wraps back to 0, and
    // `first` stays 0 throughout.
    const unsigned expected[] = {1, 2, 0, 1, 2, 0};
    double clock = 0;
    for (unsigned last : expected) {
        engine->scroller.updateAt(clock += 4000);
        EXPECT_EQ(engine->scroller.last(), last);
        EXPECT_EQ(engine->scroller.first(), 0u);
    }
}

// Over a hundred lines, and a line over 255 characters: kept to the layout, said with the line.
TEST_F(SectionsTest, LinesAndTheirLengthAreBoundedWithTheLineNamed) {
    std::string lines;
    // Row 1 is 300 characters long. 102 rows overflow the 100 the greetings hold, so two are
    // dropped.
    for (int i = 0; i < 102; ++i) lines += "<line>" + (i == 1 ? std::string(300, 'x') : "l" + std::to_string(i)) + "</line>\n";
    write("<greetings>\n" + lines + "</greetings>\n");
    const std::string text = said([&] { load(); });
    // The section starts on line 9: its first line on 10, the long one on 11, the 101st on 110.
    EXPECT_NE(text.find("demotest.xml:11: greetings line cut to 255 characters"), std::string::npos) << text;
    EXPECT_NE(text.find("demotest.xml:110: greetings lines skipped from here on: the greetings hold 100 lines"),
              std::string::npos)
        << text;
    // 100 lines are kept: indices 0 to 99, the last being "l99". The long line keeps its first 255
    // characters.
    EXPECT_EQ(engine->scroller.lastLine(), 99u);
    EXPECT_EQ(std::string(engine->scroller.line(1)), std::string(255, 'x'));
    EXPECT_STREQ(engine->scroller.line(99), "l99");
}

// Nine rows. "Shift+Q" and "ctrl+q" show that modifier and letter case in names is not
// significant. F11 steps the blur by 0.25 for each call while held.
const char kKeys[] =
    "<keys>\n"
    "<key name=\"1\" action=\"scene\" target=\"room\"/>\n"
    "<key name=\"Shift+Q\" action=\"camera\" target=\"eye\"/>\n"
    "<key name=\"ctrl+q\" action=\"hitcam\" target=\"eye\"/>\n"
    "<key name=\"F\" action=\"flash\" target=\"white\"/>\n"
    "<key name=\"S\" action=\"skin\" target=\"logo\"/>\n"
    "<key name=\"E\" action=\"emitter\" target=\"spark\"/>\n"
    "<key name=\"R\" action=\"region\" target=\"spin\"/>\n"
    "<key name=\"G\" action=\"glow\"/>\n"
    "<key name=\"F11\" action=\"blur\" amount=\"0.25\"/>\n"
    "</keys>\n";

struct KeyCase {
    const char* name;
    std::vector<int> held;
    int passes;
    std::vector<std::string> calls;
};

class ScriptKeys : public SectionsTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ScriptKeys, DoTheirActionsAndTheBuiltInTableIsOff) {
    write(kKeys);
    load();
    // All nine rows are accepted, so the map is on and the built-in keys are off.
    ASSERT_EQ(engine->keyMap.count, 9);
    recording::reset();
    bool keys[256] = {};
    for (int k : GetParam().held) keys[k] = true;
    // The keys are never released between calls, so `passes` is one long press.
    for (int i = 0; i < GetParam().passes; ++i) engine->handleKeys(keys);
    EXPECT_EQ(recording::trace(), GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptKeys,
    ::testing::Values(KeyCase{"Scene", {'1'}, 1, {"zylEnableScene(room)"}},
                      KeyCase{"ModifiersAreExact", {'1', VK_SHIFT}, 1, {}},
                      KeyCase{"ShiftCamera", {'Q', VK_SHIFT}, 1, {"zylSetActiveCamera(eye)"}},
                      KeyCase{"PlainQIsNotMapped", {'Q'}, 1, {}},
                      KeyCase{"CtrlHitCamera", {'Q', VK_CONTROL}, 1,
                              {"zylSetActiveCamera(eye)", "zylEnableCameraHit()"}},
                      KeyCase{"RegionOncePerPress", {'R'}, 3, {"zylEnableAnimRegion(spin)"}},
                      KeyCase{"EmitterTogglesOncePerPress", {'E'}, 4, {"zylEnableEmitter(spark,0)"}},
                      KeyCase{"BuiltInSceneKeyIsOff", {'4'}, 1, {}},
                      KeyCase{"BuiltInCameraKeyIsOff", {'W'}, 1, {}},
                      KeyCase{"BuiltInEmitterKeyIsOff", {'O'}, 1, {}}),
    [](const ::testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

TEST_F(SectionsTest, KeysStartTheObjectsTheyNameAndStepsRepeatWhileHeld) {
    write(kKeys);
    load();
    press({'F'});
    EXPECT_TRUE(engine->flashOn[0]);
    EXPECT_TRUE(engine->flashes[0].enabled());
    press({'S'});
    EXPECT_TRUE(engine->skinOn[3]);
    EXPECT_TRUE(engine->skinKeyed[3]);
    // Three calls of one press toggle the glow once; the next press turns it off again.
    press({'G'}, 3);   // a switch acts once a press, however long it is held
    EXPECT_TRUE(engine->glowOn);
    press({'G'});
    EXPECT_FALSE(engine->glowOn);
    // Three held calls give 3 × 0.25 = 0.75. Two more would give 1.25, but the blur stops at 1.0.
    press({platform::VK_F11}, 3);   // a step goes on while held
    EXPECT_FLOAT_EQ(engine->fadeBlur, 0.75f);
    press({platform::VK_F11}, 2);
    EXPECT_FLOAT_EQ(engine->fadeBlur, 1.0f);
}

// Every row the show cannot use is skipped, said with its line; the others still play.
TEST_F(SectionsTest, KeysTheShowCannotUseAreSkippedWithTheirLine) {
    const struct {
        const char* row;
        const char* says;
    } kBad[] = {
        {"<key action=\"glow\"/>", "key skipped: it has no name"},
        {"<key name=\"Shift+K9\" action=\"glow\"/>", "key skipped: no key is called: Shift+K9"},
        {"<key name=\"Home\" action=\"glow\"/>", "key skipped: Home restarts the show"},
        {"<key name=\"F9\" action=\"glow\"/>", "key skipped: F9 reloads the script"},
        {"<key name=\"A\" action=\"glo\"/>", "key skipped: no action is called: glo"},
        {"<key name=\"A\"/>", "key skipped: it has no action"},
        {"<key name=\"A\" action=\"scene\"/>", "key skipped: a scene key needs a target (a scene)"},
        {"<key name=\"A\" action=\"scene\" target=\"averyverylongscene\"/>",
         "key skipped: a scene name is at most 11 characters: averyverylongscene"},
        {"<key name=\"A\" action=\"flash\" target=\"logo\"/>",
         "key skipped: no flash of the 2D objects keys reach is called: logo"},
    };
    std::string rows;
    for (const auto& b : kBad) rows += std::string(b.row) + "\n";
    // A good row follows the bad ones, to show that skipping a row does not stop the rest of the
    // section.
    write("<keys>\n" + rows + "<key name=\"1\" action=\"scene\" target=\"room\"/>\n</keys>\n");
    const std::string text = said([&] { load(); });
    int line = 10;   // <keys> is on line 9
    for (const auto& b : kBad) {
        const std::string expected = "demotest.xml:" + std::to_string(line++) + ": " + b.says;
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    ASSERT_EQ(engine->keyMap.count, 1);
    recording::reset();
    press({'1'});
    EXPECT_EQ(recording::trace(), std::vector<std::string>{"zylEnableScene(room)"});
}

TEST_F(SectionsTest, AKeyMapHoldsSixtyFourKeys) {
    std::string rows;
    for (int i = 0; i < 70; ++i) rows += "<key name=\"G\" action=\"glow\"/>\n";
    write("<keys>\n" + rows + "</keys>\n");
    const std::string text = said([&] { load(); });
    EXPECT_EQ(engine->keyMap.count, KEY_MAP_MAX);
    EXPECT_NE(text.find("demotest.xml:74: keys skipped from here on: a key map holds 64 keys"), std::string::npos)
        << text;
}

// Without the sections, everything is as it was: the built-in keys and text.
TEST_F(SectionsTest, WithoutTheSectionsTheBuiltInKeysPlay) {
    // With no sections, the key map stays absent and '4' plays its built-in scene.
    write("");
    load();
    EXPECT_FALSE(engine->keyMap.present);
    recording::reset();
    press({'4'});
    EXPECT_EQ(recording::trace(), std::vector<std::string>{"zylEnableScene(TEST004)"});
}

// F9 reads the edited sections again: new lines, new keys, and the built-in table back when the
// key map is gone.
TEST_F(SectionsTest, ReloadPicksUpEditedSections) {
    // A GL window must exist before the project header loads.
    ASSERT_TRUE(testing_support::ensureGlWindow());
    write("<greetings>\n<line>first</line>\n</greetings>\n"
          "<keys>\n<key name=\"1\" action=\"scene\" target=\"room\"/>\n</keys>\n");
    engine->loadProjectHeader("demotest.xml");
    load();
    EXPECT_STREQ(engine->scroller.line(0), "first");

    // The file is rewritten on disk; the F9 press reads it again, with no direct load call.
    write("<greetings>\n<line>second</line>\n<line>third</line>\n</greetings>\n"
          "<keys>\n<key name=\"1\" action=\"scene\" target=\"hall\"/>\n</keys>\n");
    press({platform::VK_F9});
    EXPECT_EQ(shownLines(), (std::vector<std::string>{"second", "third"}));
    recording::reset();
    press({'1'});
    // The trace is filtered to zylEnableScene, so other calls made by the reload do not count.
    EXPECT_EQ(recording::trace({"zylEnableScene"}), std::vector<std::string>{"zylEnableScene(hall)"});

    // With the sections removed, F9 brings back the built-in Spanish text (English was never
    // chosen) and the built-in key '1', which plays "arbol".
    write("");
    press({platform::VK_F9});
    EXPECT_FALSE(engine->scroller.scriptLines());
    EXPECT_STREQ(engine->scroller.line(0), spanishGreetings[0]);
    recording::reset();
    press({'1'});
    EXPECT_EQ(recording::trace({"zylEnableScene"}), std::vector<std::string>{"zylEnableScene(arbol)"});
}

}  // namespace
