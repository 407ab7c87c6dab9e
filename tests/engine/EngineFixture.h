// A fresh engine per test, a scratch folder for scripts, recorded dialogs and scene-engine calls.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>

#include "engine/ZYL_DemoEngine.h"
#include "scene3d/zylEngine.h"
#include "support/NextEvent.h"
#include "support/TestSupport.h"
#include "support/recording/RecordingSceneEngine.h"

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        recording::reset();
        engine = std::make_unique<DemoEngine>();
    }
    void TearDown() override {
        engine.reset();
        if (entered) {
            EXPECT_EQ(chdir(DEMO_BINARY_DIR), 0);
        }
    }

    // The index of the record playback takes next (the count when none is left); it is taken.
    int takeNextEvent() { return testing_support::takeNextEvent(engine->events); }

    // The scratch folder becomes the show's folder (the current directory), as start-up makes
    // the script's folder: the files a script names are then given relative to it.
    void enterShowFolder() {
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        entered = true;
    }

    // Writes a project script around the given engineDEMO attributes, FX entries and engine2D body.
    std::string script(const std::string& headerAttributes, const std::string& fxEntries = "",
                       const std::string& objects = "", const std::string& name = "demotest.xml") {
        const std::string path = dir.file(name);
        testing_support::writeFile(path, "<?xml version=\"1.0\" ?>\n<demoproject>\n<engineDEMO " +
                                             headerAttributes + ">\n" + fxEntries +
                                             "</engineDEMO>\n<engine2D>\n" + objects +
                                             "</engine2D>\n</demoproject>\n");
        return path;
    }

    testing_support::ScratchDir dir;
    bool entered = false;
    testing_support::DialogRecorder dialogs;
    std::unique_ptr<DemoEngine> engine;
};
