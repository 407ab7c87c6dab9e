// The scene engine's own check: the messages it hands over are the ones a load prints, and it
// leaves the engine the show draws with alone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "scene3d/zylEngine.h"
#include "support/TestSupport.h"

namespace {

using testing_support::ScratchDir;

const char kScenes[] = R"(<?xml version="1.0" ?>
<demoproject>
  <engine3D>
    <camera name="wide" path="orbit" fov="500"/>
    <scene name="room" background="0 0 0" fogg="1">
      <object kind="sphere" name="ball" radus="2"/>
      <object kind="blob" name="thing"/>
      <emitter name="spark" rate="lots"/>
      <region name="spark" from="1" to="2"/>
    </scene>
  </engine3D>
</demoproject>
)";

struct Message {
    int line;
    bool isError;
    std::string text;
};

struct Collected {
    std::vector<Message> messages;
    std::map<std::string, int> things;
};

// Callback for each message of a check: it copies the text into a std::string so the collected
// messages own their strings, and user is the Collected passed to the check.
void collectMessage(int line, int isError, const char* text, void* user) {
    static_cast<Collected*>(user)->messages.push_back({line, isError != 0, text});
}
// Records each named thing with its type; a name reported twice keeps the last type it was given.
void collectThing(const char* name, int type, void* user) { static_cast<Collected*>(user)->things[name] = type; }

// What a load prints on standard error.
std::string stderrOfParse(const std::string& path) {
    // Points file descriptor 2 at a temporary file for the load, then restores it. Stderr is
    // flushed before the swap so earlier output stays out of the capture, and flushed again before
    // the restore so the load's buffered output lands in it.
    std::FILE* capture = std::tmpfile();
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(fileno(capture), 2);
    zylInitFrameWork();
    zylParseXMLScript(path.c_str());
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    // Reads the capture back from its start in pieces of up to 4096 bytes until fread returns 0.
    std::rewind(capture);
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, capture)) > 0) text.append(buffer, n);
    std::fclose(capture);
    return text;
}

TEST(SceneEngineCheck, HandsOverTheMessagesALoadPrints) {
    ScratchDir dir;
    const std::string path = dir.file("demotest.xml");
    testing_support::writeFile(path, kScenes);
    Collected c;
    // The check runs first and the load second, on the same file; zylKill then tears down the
    // engine that stderrOfParse initialised.
    const int faults = zylCheckXMLScript(path.c_str(), collectMessage, collectThing, &c);
    const std::string printed = stderrOfParse(path);
    zylKill();

    ASSERT_EQ(c.messages.size(), 6u) << printed;
    int errors = 0;
    for (const Message& m : c.messages) {
        errors += m.isError;
        const std::string line = "zylEngineFW: " + (m.line > 0 ? path + " line " + std::to_string(m.line) + ": " : "") +
                                 m.text + "\n";
        EXPECT_NE(printed.find(line), std::string::npos) << "not printed by a load: " << line << "\nprinted:\n" << printed;
    }
    // The check returns the number of errors among its messages, so the remark is not counted.
    EXPECT_EQ(faults, errors);
    EXPECT_EQ(errors, 5);   // the name shared by an emitter and a region is a remark
    EXPECT_EQ(c.messages[0].line, 4);
    EXPECT_NE(c.messages[0].text.find("fov=\"500\""), std::string::npos);
    EXPECT_NE(c.messages[1].text.find("did you mean \"fog\"?"), std::string::npos) << c.messages[1].text;
}

TEST(SceneEngineCheck, NamesEveryThingWithItsType) {
    ScratchDir dir;
    const std::string path = dir.file("demotest.xml");
    testing_support::writeFile(path, kScenes);
    Collected c;
    // No message callback, only things. The blob object named thing and the region are absent from
    // the expected map, and spark keeps the emitter type.
    zylCheckXMLScript(path.c_str(), nullptr, collectThing, &c);
    const std::map<std::string, int> expected = {{"wide", ZYL_THING_CAMERA}, {"room", ZYL_THING_SCENE},
                                                 {"ball", ZYL_THING_OBJECT}, {"spark", ZYL_THING_EMITTER}};
    EXPECT_EQ(c.things, expected);
}

TEST(SceneEngineCheck, LeavesTheShowsEngineAlone) {
    ScratchDir dir;
    const std::string path = dir.file("demotest.xml");
    testing_support::writeFile(path, kScenes);
    zylInitFrameWork();
    // The check must not register anything in the engine initialised here, so room stays unknown
    // to it both before and after.
    EXPECT_EQ(zylGetThingType("room"), ZYL_THING_NONE);
    zylCheckXMLScript(path.c_str(), nullptr, nullptr, nullptr);
    EXPECT_EQ(zylGetThingType("room"), ZYL_THING_NONE);
    zylKill();
}

TEST(SceneEngineCheck, AnUnreadableFileIsOneFault) {
    Collected c;
    EXPECT_EQ(zylCheckXMLScript("/nonexistent/demotest.xml", collectMessage, nullptr, &c), 1);
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_EQ(c.messages[0].line, 0);
    EXPECT_NE(c.messages[0].text.find("cannot read"), std::string::npos);
}

}  // namespace
