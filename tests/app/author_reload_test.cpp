// The author's live reload reads the script's greetings and key map again with everything else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/AuthorMode.h"
#include "engine/ZYL_DemoEngine.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"
#include "support/recording/RecordingSceneEngine.h"

namespace {

std::string project(const char* line, const char* scene) {
    return std::string("<?xml version=\"1.0\" ?>\n<demoproject>\n"
                       "<engineDEMO loadactions=\"1\" interactive=\"1\">\n</engineDEMO>\n<engine2D/>\n"
                       "<greetings lang=\"en\">\n<line>") +
           line + "</line>\n</greetings>\n<keys>\n<key name=\"1\" action=\"scene\" target=\"" + scene +
           "\"/>\n</keys>\n</demoproject>\n";
}

TEST(AuthorReload, PicksUpEditedGreetingsAndKeys) {
    ASSERT_TRUE(testing_support::ensureGlWindow());
    testing_support::ScratchDir dir;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    recording::reset();
    auto engine = std::make_unique<DemoEngine>();
    engine->scroller.useEnglish();
    testing_support::writeFile("demotest.xml", project("before", "room"));
    engine->loadProjectHeader("demotest.xml");
    engine->loadObjects2D("demotest.xml");
    engine->loadGreetingsAndKeys("demotest.xml");
    EXPECT_STREQ(engine->scroller.line(0), "before");

    testing_support::writeFile("demotest.xml", project("after", "hall"));
    author::AuthorState state;
    ASSERT_TRUE(author::reloadAtCurrentTime(state, *engine));
    EXPECT_STREQ(engine->scroller.line(0), "after");
    recording::reset();
    bool keys[256] = {};
    keys['1'] = true;
    engine->handleKeys(keys);
    EXPECT_EQ(recording::trace({"zylEnableScene"}), std::vector<std::string>{"zylEnableScene(hall)"});
    engine.reset();
    ASSERT_EQ(chdir(DEMO_BINARY_DIR), 0);
}

// A show loaded from `script` by the start-up's loaders, in the scratch folder.
std::unique_ptr<DemoEngine> loadedShow(const std::string& script) {
    std::filesystem::remove("demotest.xml");
    testing_support::writeFile("demotest.xml", script);
    auto engine = std::make_unique<DemoEngine>();
    engine->scroller.useEnglish();
    engine->loadProjectHeader("demotest.xml");
    engine->loadObjects2D("demotest.xml");
    engine->loadGreetingsAndKeys("demotest.xml");
    recording::reset();
    return engine;
}

// Whether `message` says "demotest.xml[:LINE]: error: TEXT…" (line -1: no line; 0: any line).
bool saysWhere(const std::string& message, int line, const std::string& text) {
    size_t at = message.find("demotest.xml");
    if (at == std::string::npos) return false;
    at += 12;
    if (line >= 0) {
        size_t end = at + 1;
        while (end < message.size() && std::isdigit(static_cast<unsigned char>(message[end]))) ++end;
        if (message[at] != ':' || end == at + 1) return false;
        if (line > 0 && message.substr(at + 1, end - at - 1) != std::to_string(line)) return false;
        at = end;
    }
    const std::string expected = ": error: " + text;
    return message.compare(at, expected.size(), expected) == 0;
}

// Saves caught halfway and files that are no script: a reload, the author's and F9 alike, keeps
// the show it has (no section read again) and says why, naming the file and, where there is
// one, the line.
TEST(AuthorReload, AHalfSavedOrMissingScriptKeepsTheShow) {
    ASSERT_TRUE(testing_support::ensureGlWindow());
    testing_support::ScratchDir dir;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    const std::string good = project("before", "room");
    const auto replaceWith = [](const std::string& bytes) {
        return [bytes] { testing_support::writeFile("demotest.xml", bytes); };
    };
    struct Case {
        const char* what;
        std::function<void()> make;
        int line;           // -1: none said; 0: any
        const char* says;   // the message's start, after "error: "
    };
    const Case cases[] = {
        {"empty", replaceWith(""), -1, "the file is empty"},
        {"half written", replaceWith(good.substr(0, good.size() / 2)), 0, ""},
        {"vanished", [] { std::filesystem::remove("demotest.xml"); }, -1, "No such file"},
        {"a folder",
         [] {
             std::filesystem::remove("demotest.xml");
             std::filesystem::create_directory("demotest.xml");
         },
         -1, "is a folder"},
        {"a device",
         [] {
             std::filesystem::remove("demotest.xml");
             std::filesystem::create_symlink("/dev/zero", "demotest.xml");
         },
         -1, "is not a regular file"},
        {"no header", replaceWith("<?xml version=\"1.0\" ?>\n<demoproject>\n</demoproject>\n"),
         2, "The script has no <engineDEMO>"},
        {"a music name too long",
         replaceWith("<demoproject>\n<engineDEMO music=\"" + std::string(64, 'm') + "\"/>\n</demoproject>\n"),
         2, "The music file name"},
    };
    for (const Case& c : cases) {
        for (const bool f9 : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (f9 ? ", F9" : ", author"));
            auto engine = loadedShow(good);
            author::AuthorState state;
            c.make();
            testing::internal::CaptureStderr();
            if (f9)
                engine->reloadShow();
            else
                EXPECT_FALSE(author::reloadAtCurrentTime(state, *engine));
            const std::string said = testing::internal::GetCapturedStderr();
            const std::string message = f9 ? said : author::lastError(state);
            EXPECT_TRUE(saysWhere(message, c.line, c.says)) << message;
            EXPECT_NE(said.find("the show goes on as it was"), std::string::npos) << said;
            EXPECT_STREQ(engine->scroller.line(0), "before");
            EXPECT_TRUE(recording::trace({"zylParseXMLText", "zylParseXMLScript", "zylPreCacheAll"}).empty());
            engine.reset();
        }
    }
    ASSERT_EQ(chdir(DEMO_BINARY_DIR), 0);
}

// The script saved in place at speed (emptied, then written in two parts) while the author's
// reload runs: no reload ends the program or loads a part of a save; every one that loads hands
// the scene engine a whole version, and the show ends with the last save.
TEST(AuthorReload, SavesInPlaceNeverLoadAPartOfAVersion) {
    ASSERT_TRUE(testing_support::ensureGlWindow());
    testing_support::ScratchDir dir;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    std::vector<std::string> versions;   // of one length, so a mixture would not show by its size
    for (char n = '0'; n <= '9'; ++n) versions.push_back(project((std::string("save ") + n).c_str(), "room"));
    auto engine = loadedShow(versions[0]);
    author::AuthorState state;

    constexpr int RELOADS = 150;
    std::atomic<int> tried{0};
    std::atomic<int> saves{0};
    std::thread editor([&] {
        // Saves on until the reloads are done, and at least as many as there are reloads.
        for (int i = 0; tried < RELOADS || i < RELOADS; ++i) {
            const std::string& v = versions[size_t(i) % versions.size()];
            const int fd = open("demotest.xml", O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (fd < 0) break;
            const size_t half = v.size() / 2;
            bool written = write(fd, v.data(), half) == ssize_t(half);
            std::this_thread::yield();
            written = written && write(fd, v.data() + half, v.size() - half) == ssize_t(v.size() - half);
            close(fd);
            if (!written) break;
            saves = i + 1;
            // A pause now and then: some reloads find a whole file, the others a save under way.
            if (i % 2 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    int loaded = 0;
    testing::internal::CaptureStderr();
    for (; tried < RELOADS; ++tried) {
        recording::reset();
        if (!author::reloadAtCurrentTime(state, *engine)) continue;
        ++loaded;
        bool whole = false;
        for (const std::string& v : versions) whole = whole || recording::sceneText == v;
        EXPECT_TRUE(whole) << recording::sceneText;
        EXPECT_EQ(std::string(engine->scroller.line(0)).rfind("save ", 0), 0u) << engine->scroller.line(0);
    }
    editor.join();
    testing::internal::GetCapturedStderr();
    ASSERT_GE(saves.load(), RELOADS);
    const std::string& last = versions[size_t(saves - 1) % versions.size()];
    ASSERT_TRUE(author::reloadAtCurrentTime(state, *engine)) << author::lastError(state);
    EXPECT_EQ(recording::sceneText, last);
    EXPECT_EQ(std::string("save ") + char('0' + (saves - 1) % 10), engine->scroller.line(0));
    std::printf("%d of %d reloads during the saves loaded a whole version; the others kept the show\n", loaded,
                RELOADS);
    engine.reset();
    ASSERT_EQ(chdir(DEMO_BINARY_DIR), 0);
}

}  // namespace

namespace {

// The paced updates follow the author's clock: it stands while paused and runs at the chosen
// speed, so a fade keeps time with the music time on screen.
TEST(AuthorClock, StandsWhilePausedAndRunsAtTheSpeed) {
    DemoEngine show;
    author::AuthorState state;
    bool keys[256] = {}, pressed[256] = {};
    auto pass = [&](double ms, int key = -1) {
        if (key >= 0) keys[key] = pressed[key] = true;
        author::frame(state, show, keys, pressed, ms);
        if (key >= 0) keys[key] = pressed[key] = false;
        return author::showClockMs(state);
    };
    const double start = pass(1000);
    EXPECT_DOUBLE_EQ(pass(1100) - start, 100.0);
    // A pass that pauses counts nothing since the last; one that resumes counts its step.
    const double atPause = pass(1200, platform::VK_SPACE);
    EXPECT_DOUBLE_EQ(atPause - start, 100.0);
    EXPECT_DOUBLE_EQ(pass(1500), atPause);
    pass(1600, platform::VK_OEM_MINUS);   // three quarters speed, still paused
    EXPECT_DOUBLE_EQ(pass(1700), atPause);
    const double atResume = pass(1800, platform::VK_SPACE);
    EXPECT_DOUBLE_EQ(atResume - atPause, 75.0);
    EXPECT_DOUBLE_EQ(pass(2000) - atResume, 150.0);
    pass(2100, platform::VK_OEM_PLUS);   // back to normal speed
    show.stopMusic();
}

// A fade paused in author mode holds: its hold counts the show's time, which stands while the
// author's clock is paused, and not the wall clock (which runs on here for ten seconds).
double wallMs = 0;
TEST(AuthorClock, APausedFadeHolds) {
    platform::setClockSource([] { return wallMs; });
    DemoEngine show;
    FlashObject& skin = show.skins[20];
    skin.setFadeInStep(0.5f);
    skin.setFadeOutStep(0.5f);
    skin.setMaxAlpha(1.0f);
    skin.setHold(2.0f, 1000.0f);   // three hold steps a second apart: about 2 s on screen
    skin.start();
    show.skinOn[20] = true;
    author::AuthorState state;
    bool keys[256] = {}, pressed[256] = {};
    // The main loop's passes, 10 ms of wall clock apart, until the show time reaches `until`.
    auto passes = [&](double wallStep, double until, int key = -1) {
        do {
            wallMs += wallStep;
            const FrameTime now = show.clockNow(wallMs);
            if (key >= 0) keys[key] = pressed[key] = true;
            author::frame(state, show, keys, pressed, wallMs);
            if (key >= 0) keys[key] = pressed[key] = false;
            key = -1;
            show.pacedUpdatesUntil(show.frameTime());
            if (now.showSeconds >= until) break;
        } while (true);
    };
    wallMs = 1e6;
    passes(10, 0.5);
    ASSERT_TRUE(skin.enabled());
    EXPECT_TRUE(skin.holding());
    passes(10, 0, platform::VK_SPACE);   // paused
    ASSERT_TRUE(author::paused(state));
    const double pausedAt = show.frameTime().showSeconds;
    for (int i = 0; i < 1000; ++i) passes(10, 0);   // ten seconds of wall clock
    EXPECT_DOUBLE_EQ(show.frameTime().showSeconds, pausedAt);
    EXPECT_TRUE(skin.enabled() && skin.holding()) << "a paused fade ended";
    passes(10, 0, platform::VK_SPACE);   // playing again
    passes(10, 1.8);
    EXPECT_TRUE(skin.enabled()) << "the pause shortened the hold";
    EXPECT_FLOAT_EQ(skin.alpha(), 1.0f);
    passes(10, 2.3);
    EXPECT_FALSE(skin.enabled()) << "the hold and fade-out end as in a run";
    platform::setClockSource(nullptr);
}

}  // namespace

namespace {

// A saved .frag is read again alone at the author's next look; a save that does not compile
// shows its line and the last good program plays on; the next good save clears it.
TEST(AuthorReload, ASavedShaderIsReadAgainAlone) {
    ASSERT_TRUE(testing_support::ensureGlWindow());
    testing_support::ScratchDir dir;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    recording::reset();
    auto engine = std::make_unique<DemoEngine>();
    testing_support::writeFile("a.frag", "void mainImage(out vec4 c, in vec2 f) { c = vec4(1.0); }\n");
    testing_support::writeFile("demotest.xml",
                               "<?xml version=\"1.0\" ?>\n<demoproject>\n<engineDEMO loadactions=\"1\">\n</engineDEMO>\n"
                               "<engine2D>\n<object name=\"a\" class=\"shader\" file=\"a.frag\" z=\"20\"/>\n</engine2D>\n"
                               "</demoproject>\n");
    engine->loadProjectHeader("demotest.xml");
    engine->loadObjects2D("demotest.xml");
    ASSERT_TRUE(engine->shaderLayers.hasProgram(0));
    author::AuthorState state;
    author::begin(state, *engine);
    bool keys[256] = {}, pressed[256] = {};
    double ms = 1000;
    const auto look = [&] {
        ms += 300;
        author::frame(state, *engine, keys, pressed, ms);
    };
    look();
    const size_t parsesBefore = recording::trace({"zylParseXMLScript"}).size();
    testing_support::writeFile("a.frag", "void mainImage(out vec4 c, in vec2 f) {\n    c = vec4(missing);\n}\n");
    ::testing::internal::CaptureStderr();
    look();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(state.error.rfind("a.frag:2: error: ", 0), 0u) << state.error;
    EXPECT_TRUE(engine->shaderLayers.hasProgram(0)) << "the last good program plays on";
    testing_support::writeFile("a.frag", "void mainImage(out vec4 c, in vec2 f) { c = vec4(0.5); }\n");
    look();
    EXPECT_EQ(state.error, "");
    EXPECT_EQ(recording::trace({"zylParseXMLScript"}).size(), parsesBefore) << "the show was read again";
    engine->shaderLayers.release();
    engine.reset();
    ASSERT_EQ(chdir(DEMO_BINARY_DIR), 0);
}

// A script of three timeline entries, the third (line 6) starting at `third` and naming `name`.
std::string timeline(const char* third, const char* name = "white") {
    return std::string("<?xml version=\"1.0\" ?>\n<demoproject>\n<engineDEMO loadactions=\"1\">\n"
                       "<FX type=\"2d\" class=\"flash\" name=\"white\" start=\"1\" end=\"2\" fadein=\"0.1\" fadeout=\"0.1\"/>\n"
                       "<FX type=\"2d\" class=\"flash\" name=\"white\" start=\"5\" end=\"6\"/>\n"
                       "<FX type=\"2d\" class=\"flash\" name=\"") +
           name + "\" start=\"" + third +
           "\" end=\"9\"/>\n</engineDEMO>\n<engine2D>\n"
           "<object name=\"white\" class=\"flash\" fadein=\"0.1\" fadeout=\"0.1\"><color r=\"1\" g=\"1\" b=\"1\"/></object>\n"
           "</engine2D>\n</demoproject>\n";
}

// The problems the checker found at the author's last look that say `text`, as "LINE kind".
std::vector<std::string> problemsSaying(const author::AuthorState& state, const std::string& text) {
    std::vector<std::string> found;
    for (const checker::Problem& p : state.problems)
        if (p.text.find(text) != std::string::npos)
            found.push_back(std::to_string(p.line) + (p.isError ? " error" : " warning"));
    return found;
}

// Every reload runs the checker: its errors and warnings (an entry out of order among them, a
// save that no longer parses or nests past the readers' bound) are what the panel shows, until
// a save mends them; F3 hides and shows the panel.
TEST(AuthorReload, EveryReloadIsCheckedAndItsProblemsKept) {
    ASSERT_TRUE(testing_support::ensureGlWindow());
    testing_support::ScratchDir dir;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    auto engine = loadedShow(timeline("8"));
    author::AuthorState state;
    testing::internal::CaptureStderr();
    author::begin(state, *engine);
    EXPECT_TRUE(problemsSaying(state, "before the entry").empty());
    EXPECT_TRUE(problemsSaying(state, "error").empty());

    struct Save {
        const char* what;
        std::string script;
        const char* says;
        std::vector<std::string> expected;
    };
    std::string broken = timeline("3");
    broken.replace(broken.find("</engine2D>"), 11, "</engineX>");
    std::string deep = timeline("3");   // refused before the XML library recurses through it
    std::string nested;
    for (int i = 0; i < 100000; ++i) nested += "<a>";
    for (int i = 0; i < 100000; ++i) nested += "</a>";
    deep.insert(deep.find("</engine2D>"), nested);
    const Save saves[] = {
        {"an entry out of order", timeline("3"), "before the entry on line 5", {"6 warning"}},
        {"a save that does not parse", broken, "not well-formed XML", {"10 error"}},
        {"a save nested 100,000 deep", deep, "elements nested more than 256 deep", {"10 error"}},
        {"an unknown flash", timeline("8", "whit"),
         "no flash of the script is called 'whit'", {"6 error"}},
        {"mended", timeline("8"), "before the entry", {}},
    };
    for (const Save& s : saves) {
        SCOPED_TRACE(s.what);
        testing_support::writeFile("demotest.xml", s.script);
        author::reloadAtCurrentTime(state, *engine);
        EXPECT_EQ(problemsSaying(state, s.says), s.expected);
    }
    testing::internal::GetCapturedStderr();

    bool keys[256] = {}, pressed[256] = {};
    ASSERT_TRUE(state.problemsOn);
    keys[platform::VK_F1 + 2] = pressed[platform::VK_F1 + 2] = true;
    author::frame(state, *engine, keys, pressed, 1000);
    EXPECT_FALSE(state.problemsOn);
    author::frame(state, *engine, keys, pressed, 1010);
    EXPECT_TRUE(state.problemsOn);
    engine.reset();
    ASSERT_EQ(chdir(DEMO_BINARY_DIR), 0);
}

}  // namespace
