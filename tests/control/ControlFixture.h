// A fresh engine with a script of 2D objects and a <controls> section, loaded as the load path
// loads it; OSC packets made by liblo; the inputs a pass reads, applied.
#pragma once

#include <lo/lo.h>
#include <lo/lo_lowlevel.h>
#include <tinyxml.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "control/ControlDispatch.h"
#include "control/OscMessages.h"
#include "engine/EngineFixture.h"

const char kObjects[] =
    "<object name=\"white\" class=\"flash\" fadein=\"0.5\" fadeout=\"0.5\"><color r=\"1\" g=\"1\" b=\"1\"/></object>\n";

// The controls most tests use: on lines 8 to 13 of the script.
const char kControls[] =
    "<controls>\n"
    "<osc path=\"/lumo/white\" track=\"2d:white.alpha\"/>\n"
    "<osc path=\"/flash\" action=\"flash\" target=\"white\"/>\n"
    "<midi cc=\"7\" channel=\"1\" track=\"cam:orbit.fov\" min=\"30\" max=\"90\"/>\n"
    "<midi note=\"36\" channel=\"10\" action=\"flash\" target=\"white\"/>\n"
    "<midi cc=\"1\" bits=\"14\" channel=\"2\" track=\"fine\"/>\n"
    "<midi bend=\"1\" channel=\"3\" track=\"bend\" min=\"-1\" max=\"1\"/>\n"
    "<midi note=\"40\" channel=\"16\" track=\"pad\"/>\n"
    "</controls>\n";

// Polls `state` until it holds, up to `seconds` (a deadline, not a measure): whether it did.
inline bool waitUntil(const std::function<bool()>& state, double seconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!state()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class ControlTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(DEMO_BINARY_DIR), 0);
        EngineTest::TearDown();
    }
    // The project with `sections` after engine2D (which starts on line 5; sections on line 8).
    void write(const std::string& sections) {
        testing_support::writeFile("demotest.xml", "<?xml version=\"1.0\" ?>\n<demoproject>\n"
                                                   "<engineDEMO loadactions=\"1\">\n</engineDEMO>\n"
                                                   "<engine2D>\n" + std::string(kObjects) + "</engine2D>\n" +
                                                   sections + "</demoproject>\n");
    }
    void load(const std::string& sections = kControls) {
        write(sections);
        TiXmlDocument doc("demotest.xml");
        ASSERT_TRUE(doc.LoadFile());
        engine->loadObjects2D(doc);
        engine->loadGreetingsAndKeys(doc);
        engine->loadControls(doc);
    }
    template <typename Fn>
    std::string said(Fn fn) {
        testing::internal::CaptureStderr();
        fn();
        return testing::internal::GetCapturedStderr();
    }
    float live(const char* track) {
        const tracks::Track* t = engine->tracks.find(track);
        EXPECT_TRUE(t && t->hasLive()) << track;
        return t ? t->value(0) : -1e30f;
    }
    void applyQueue(control::Transport* transport = nullptr, control::Recorder* recorder = nullptr) {
        control::apply(queue, *engine, transport, recorder, dispatched);
        queue.clear();
    }

    control::InputQueue queue;
    control::OscCounts counts;
    control::DispatchCounts dispatched;
};

// An OSC message as liblo writes it: `types` of i, f, d, s, T, F; numbers from `values`.
inline std::vector<uint8_t> oscMessage(const char* path, const char* types = "", std::vector<double> values = {}) {
    lo_message m = lo_message_new();
    size_t v = 0;
    for (const char* t = types; *t; ++t) {
        switch (*t) {
            case 'i': lo_message_add_int32(m, int32_t(values[v++])); break;
            case 'f': lo_message_add_float(m, float(values[v++])); break;
            case 'd': lo_message_add_double(m, values[v++]); break;
            case 's': lo_message_add_string(m, "text"); break;
            case 'T': lo_message_add_true(m); break;
            case 'F': lo_message_add_false(m); break;
        }
    }
    size_t size = 0;
    void* data = lo_message_serialise(m, path, nullptr, &size);
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    std::free(data);
    lo_message_free(m);
    return bytes;
}

// A bundle of packets (messages or bundles), framed as OSC frames them.
inline std::vector<uint8_t> oscBundle(const std::vector<std::vector<uint8_t>>& elements) {
    std::vector<uint8_t> out = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (const auto& e : elements) {
        const uint32_t n = uint32_t(e.size());
        out.insert(out.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
        out.insert(out.end(), e.begin(), e.end());
    }
    return out;
}
