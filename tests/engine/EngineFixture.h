// A fresh engine per test, a scratch folder for scripts, recorded dialogs and scene-engine calls.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ZYL_DemoEngine.h"
#include "scene3d/zylEngine.h"
#include "support/TestSupport.h"
#include "support/recording/RecordingSceneEngine.h"

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        recording::reset();
        engine = std::make_unique<DemoEngine>();
    }
    void TearDown() override { engine.reset(); }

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
    testing_support::DialogRecorder dialogs;
    std::unique_ptr<DemoEngine> engine;
};
