// The author's live reload reads the script's greetings and key map again with everything else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AuthorMode.h"
#include "engine/ZYL_DemoEngine.h"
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
    ASSERT_TRUE(author::reloadAtCurrentTime(*engine));
    EXPECT_STREQ(engine->scroller.line(0), "after");
    recording::reset();
    bool keys[256] = {};
    keys['1'] = true;
    engine->handleKeys(keys);
    EXPECT_EQ(recording::trace({"zylEnableScene"}), std::vector<std::string>{"zylEnableScene(hall)"});
    engine.reset();
    ASSERT_EQ(chdir(DEMO_BINARY_DIR), 0);
}

}  // namespace
