// The checker's <tracks> section: a clean section checks clean; each fault of a table is one
// line of its kind at its line (or in the tracks file), with the nearest name where one is near.
#include <gtest/gtest.h>

#include <string>

#include "RunChecker.h"
#include "support/TestMusic.h"
#include "support/TestSupport.h"

namespace {

using testing_support::writeFile;

const char kScript[] = R"(<?xml version="1.0" ?>
<demoproject>
  <engineDEMO name="Test" starttime="0" loadactions="1" mp3="1" music="tune.wav">
    <FX type="3d" name="room" start="0" end="0.1"/>
    <FX type="2d" class="flash" name="white" start="1" end="1.3" fadein="0.5" fadeout="0.03" blendfunc="0" maxalpha="0.8"/>
    <FX type="2d" class="layer" name="trail" start="4" end="4.1" blur="0.8" strenght="1.0"/>
  </engineDEMO>
  <engine2D>
    <object name="white" class="flash" fadein="0.5" fadeout="0.03" blendfunc="0"><color r="1" g="1" b="1"/></object>
    <object name="trail" class="layer">
      <layer z="0" xres="256" yres="256" blenda="4" blendb="5" blendc="4" blendd="5" blur="0.8" strenght="1.0"/></object>
  </engine2D>
  <engine3D>
    <scene name="room" background="none">
      <object kind="sphere" name="ball"/>
      <emitter name="spark"/>
      <camera name="orbit" path="orbit"/>
    </scene>
  </engine3D>
  <tracks file="keys.rocket" bpm="120" rowsPerBeat="8">
    <track name="2d:white.alpha"><key row="0" value="0" interpolation="1"/><key row="16" value="1"/></track>
    <track name="2d:trail.blur"/>
    <track name="cam:orbit.fov"><key row="0" value="60" interpolation="2"/><key row="64" value="30"/></track>
    <track name="obj:ball.ry"/>
    <track name="emit:spark.rate"/>
    <track name="scene:room.speed"/>
    <track name="greetings.alpha"/>
    <track name="my.free.value"/>
  </tracks>
</demoproject>
)";

// The default tracks document has 64 rows and one track, cam:orbit.x, which names an existing
// camera and so checks clean.
const char kDocument[] =
    "<sync rows=\"64\"><tracks><track name=\"cam:orbit.x\"><key row=\"0\" value=\"1\"/></track></tracks></sync>\n";

class TracksCheck : public ::testing::Test {
protected:
    // Each test gets the music file that the script's music attribute names.
    void SetUp() override { testing_support::writeSilentWav(dir.file("tune.wav"), 5); }
    // Writes the script, then the document unless it is empty, so an empty document leaves
    // keys.rocket as it was or absent; then runs the checker on the script.
    Checked check(const std::string& script, const std::string& document = kDocument) {
        writeFile(dir.file("demotest.xml"), script);
        if (!document.empty()) writeFile(dir.file("keys.rocket"), document);
        return runChecker(dir.file("demotest.xml"));
    }
    testing_support::ScratchDir dir;
};

TEST_F(TracksCheck, ACleanSectionAndItsDocumentCheckClean) {
    const Checked c = check(kScript);
    // Clean means the checker prints nothing at all, not even a summary.
    EXPECT_EQ(c.text, "");
    EXPECT_EQ(c.counts.files, 3);   // the script, the music and the tracks file
}

// One fault case: the first occurrence of from in kScript is replaced by to. The report must then
// hold says on a line that also holds where and the kind.
struct Fault {
    const char* name;
    const char* from;
    const char* to;
    const char* where;   // "demotest.xml:LINE" or the tracks file's name
    const char* kind;
    const char* says;
};

const Fault kFaults[] = {
    {"UnknownKind", "\"cam:orbit.fov\"", "\"cma:orbit.fov\"", "demotest.xml:23", "warning",
     "'cma' is no kind of target (2d, shader, cam, obj, emit, scene): did you mean 'cam'?; it is a free track"},
    {"UnknownProperty", "\"obj:ball.ry\"", "\"obj:ball.yaw\"", "demotest.xml:24", "error",
     "obj has no property 'yaw' (x, y, z, rx, ry, rz, scale)"},
    {"UnknownPropertyNearest", "\"2d:white.alpha\"", "\"2d:white.alhpa\"", "demotest.xml:21", "error",
     "did you mean 'alpha'?"},
    {"UnknownCamera", "\"cam:orbit.fov\"", "\"cam:orbt.fov\"", "demotest.xml:23", "error",
     "no camera of engine3D named 'orbt': did you mean 'orbit'?"},
    {"UnknownFlash", "\"2d:white.alpha\"", "\"2d:whte.alpha\"", "demotest.xml:21", "error",
     "no flash or skin of engine2D named 'whte': did you mean 'white'?"},
    {"AFlashIsNoLayer", "\"2d:trail.blur\"", "\"2d:white.blur\"", "demotest.xml:22", "error",
     "no layer of engine2D named 'white'"},
    {"UnknownShaderLayer", "\"2d:trail.blur\"", "\"shader:trail.warp\"", "demotest.xml:22", "error",
     "no shader layer of engine2D named 'trail'"},
    {"UnknownEmitter", "\"emit:spark.rate\"", "\"emit:sparks.rate\"", "demotest.xml:25", "error",
     "no emitter of engine3D named 'sparks': did you mean 'spark'?"},
    {"KeysOutOfOrder", "<key row=\"64\" value=\"30\"/>", "<key row=\"64\" value=\"30\"/><key row=\"8\" value=\"1\"/>",
     "demotest.xml:23", "warning", "key on row 8 comes after row 64"},
    {"TwoKeysOnARow", "<key row=\"16\" value=\"1\"/>", "<key row=\"16\" value=\"1\"/><key row=\"16\" value=\"2\"/>",
     "demotest.xml:21", "warning", "two keys on row 16: the last is kept"},
    {"BadInterpolation", "value=\"60\" interpolation=\"2\"", "value=\"60\" interpolation=\"4\"", "demotest.xml:23",
     "error", "interpolation must be 0 (step), 1 (linear), 2 (smooth) or 3 (ramp)"},
    {"FractionalRow", "<key row=\"16\" value=\"1\"/>", "<key row=\"16.5\" value=\"1\"/>", "demotest.xml:21", "error",
     "a key's row must be a whole number"},
    {"BadTempo", "bpm=\"120\"", "bpm=\"0\"", "demotest.xml:20", "error", "bpm must be a number above 0"},
    {"UnknownAttribute", "rowsPerBeat=\"8\"", "rowsperbeat=\"8\"", "demotest.xml:20", "error",
     "did you mean 'rowsPerBeat'?"},
    {"FileOutsideTheFolder", "file=\"keys.rocket\"", "file=\"../keys.rocket\"", "../keys.rocket", "error",
     "outside the show's folder"},
};

TEST_F(TracksCheck, EachFaultIsOneLineOfItsKindWhereItIs) {
    for (const Fault& f : kFaults) {
        // Each fault starts from a fresh copy of kScript, so exactly one change is checked at a
        // time.
        std::string script = kScript;
        const size_t at = script.find(f.from);
        // A from text missing from the script stops the test, since the case would otherwise check
        // the unchanged, clean script.
        ASSERT_NE(at, std::string::npos) << f.name;
        script.replace(at, std::string(f.from).size(), f.to);
        const Checked c = check(script);
        const std::string expected = std::string(f.kind) + ": ";
        EXPECT_NE(c.text.find(f.says), std::string::npos) << f.name << "\n" << c.text;
        const size_t line = c.text.find(f.says);
        if (line == std::string::npos) continue;
        // The line holding says starts one past the previous newline, or at 0 on the first line.
        // It ends at the next newline, or at the end of the text when there is none, since substr
        // clamps the length.
        const size_t start = c.text.rfind('\n', line) == std::string::npos ? 0 : c.text.rfind('\n', line) + 1;
        const std::string whole = c.text.substr(start, c.text.find('\n', line) - start);
        EXPECT_NE(whole.find(f.where), std::string::npos) << f.name << ": " << whole;
        EXPECT_NE(whole.find(expected), std::string::npos) << f.name << ": " << whole;
        // Exactly one problem, error or warning, per fault: a single change must not cascade into
        // further reports.
        EXPECT_EQ(c.counts.errors + c.counts.warnings, 1) << f.name << "\n" << c.text;
    }
}

// The document: missing (the editor will write it), not a document, nested past the readers'
// bound, a document's own faults and a track only it has that names nothing.
TEST_F(TracksCheck, TheDocumentsProblemsAreItsOwnFilesLines) {
    std::string deep;
    // 100000 opened track elements, none closed, far beyond the 256 levels the expected message
    // names.
    for (int i = 0; i < 100000; ++i) deep += "<track name=\"x\">";
    struct Case {
        const char* name;
        std::string document;
        const char* kind;
        const char* says;
    };
    const Case cases[] = {
        {"Missing", "", "keys.rocket:1: warning: ", "no such tracks file yet"},
        {"NotXml", "<sync><tracks>", "keys.rocket:1: error: ", "not XML"},
        {"NotADocument", "<song/>", "keys.rocket:1: error: ", "not a sync-tracker document"},
        {"BadKey", "<sync>\n<tracks>\n<track name=\"cam:orbit.x\"><key row=\"-1\" value=\"1\"/></track></tracks></sync>",
         "keys.rocket:3: error: ", "a key's row must be a whole number from 0"},
        {"TrackOnlyThereNamesNothing",
         "<sync><tracks><track name=\"cam:nowhere.x\"><key row=\"0\" value=\"1\"/></track></tracks></sync>",
         "demotest.xml:20: error: ", "no camera of engine3D named 'nowhere'"},
        {"NestedTooDeep", "<sync>\n<tracks>" + deep + "</tracks></sync>", "keys.rocket:2: error: ",
         "elements nested more than 256 deep"},
    };
    for (const Case& c : cases) {
        // Removes the previous case's document so the Missing case, whose empty document check
        // does not write, finds no tracks file.
        std::remove(dir.file("keys.rocket").c_str());
        const Checked r = check(kScript, c.document);
        EXPECT_NE(r.text.find(std::string(c.kind) + ""), std::string::npos) << c.name << "\n" << r.text;
        EXPECT_NE(r.text.find(c.says), std::string::npos) << c.name << "\n" << r.text;
    }
}

// A recording beside a script that names no tracks file is read as its file: checked the same.
TEST_F(TracksCheck, ARecordingBesideIsCheckedAsTheTracksFile) {
    std::string script = kScript;
    // Drops the file attribute, so the tracks element names no file.
    script.erase(script.find("file=\"keys.rocket\" "), std::string("file=\"keys.rocket\" ").size());
    writeFile(dir.file("recorded.rocket"),
              "<sync><tracks><track name=\"cam:orbt.x\"><key row=\"0\" value=\"1\"/></track></tracks></sync>\n");
    // The empty document means check writes no keys.rocket, leaving recorded.rocket beside the
    // script.
    const Checked c = check(script, "");
    EXPECT_NE(c.text.find("no camera of engine3D named 'orbt': did you mean 'orbit'?"), std::string::npos) << c.text;
    EXPECT_EQ(c.counts.files, 3) << c.text;   // the script, the music and the recording
    // The one error is orbt, misspelt in the recording, reported with the same nearest-name hint a
    // script track would get.
    EXPECT_EQ(c.counts.errors, 1) << c.text;
}

}  // namespace
