// The script checker on the shipped show, on a small clean script, and on a table of broken
// copies of it: each fault once, reported on its own line.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/keys/BuiltInKeys.h"
#include "engine/ZYL_DemoEngine.h"
#include "support/HostileShow.h"
#include "support/TestSupport.h"
#include "checker/ScriptCheck.h"
#include "RunChecker.h"

namespace {

using testing_support::ScratchDir;
using testing_support::writeFile;

// Splits on '\n' with getline, which drops the newline: a trailing newline adds no empty last
// line, and empty text gives no lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A WAV file of `seconds` of silence at a low rate (the checker only opens it).
std::string silentWav(int seconds) {
    // 16-bit mono, so two bytes per sample: ten seconds at 2000 Hz is 40000 bytes of data.
    const uint32_t rate = 2000, bytes = rate * 2 * uint32_t(seconds);
    std::string w;
    // RIFF fields are little-endian, so each value is appended lowest byte first.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w += char((v >> (8 * i)) & 0xFF); };
    auto u16 = [&](uint16_t v) { w += char(v & 0xFF); w += char(v >> 8); };
    w += "RIFF";
    // The RIFF size counts everything after itself: "WAVE" (4), the fmt chunk (8 + 16) and the
    // data header (8) make 36, plus the data.
    u32(36 + bytes);
    w += "WAVEfmt ";
    u32(16);
    u16(1);          // PCM
    u16(1);          // mono
    u32(rate);
    // Byte rate is rate times the block size of 2 bytes; the next two fields are that block size
    // and the 16 bits per sample.
    u32(rate * 2);
    u16(2);
    u16(16);
    w += "data";
    u32(bytes);
    // All-zero samples are silence for signed 16-bit PCM.
    w.append(bytes, '\0');
    return w;
}

// A small script that uses every kind of object and entry once, and checks clean.
const char kCleanScript[] = R"(<?xml version="1.0" ?>
<demoproject>
  <engineDEMO name="Test" starttime="0" mp3="1" music="tune.wav" loadactions="1" interactive="1">
    <FX type="3d" name="room" start="0" end="0.1"/>
    <FX type="3d" class="hitcam" name="eye" start="0.5" end="0.6"/>
    <FX type="2d" class="flash" name="white" start="1" end="1.3" fadein="0.5" fadeout="0.03" blendfunc="0" maxalpha="0.8"/>
    <FX type="2d" class="skin" name="logo" start="2" end="3" fadein="0.01" fadeout="0.01" blendfunc="0" maxalpha="1"/>
    <FX type="2d" class="layer" name="trail" start="4" end="4.1" blur="0.8" strenght="1.0"/>
    <FX type="2d" class="radial" name="trail" start="4" end="4.1" alphamax="0.6" alphamin="0.05" passes="8" power="1"/>
    <FX type="2d" class="glow" name="glow" start="5" end="5.1" blur="0.5" strenght="0.85"/>
    <FX type="2d" class="r2txt" name="card" start="6" end="6.1"/>
    <FX type="3d" name="spark" start="7" end="7.1"/>
    <FX type="3d" name="dancer" start="8" end="8.1" fps="20"/>
  </engineDEMO>
  <engine2D>
    <object name="white" class="flash" fadein="0.5" fadeout="0.03" blendfunc="0"><color r="1" g="1" b="1"/></object>
    <object name="logo" class="skin" z="20" fadein="0.01" fadeout="0.01" blendfunc="0" import="1"
            file="logo.z2d" texturefile="logo.jpg" texturemaskfile="mask.jpg"/>
    <object name="trail" class="layer">
      <layer z="0" xres="256" yres="256" blenda="4" blendb="5" blendc="4" blendd="5" blur="0.8" strenght="1.0"/></object>
    <object name="glow" class="layer">
      <layer z="31" xres="128" yres="128" blenda="4" blendb="5" blendc="4" blendd="5" blur="0.5" strenght="0.85"/></object>
  </engine2D>
  <engine3D>
    <scene name="room" background="none">
      <object kind="sphere" name="ball"/>
      <object kind="figure" name="dancer"/>
      <emitter name="spark"/>
      <camera name="eye" path="orbit"/>
    </scene>
  </engine3D>
  <greetings lang="en">
    <line>Hello from the test show</line>
    <line/>
  </greetings>
  <keys>
    <key name="1" action="scene" target="room"/>
    <key name="Shift+E" action="camera" target="eye"/>
    <key name="S" action="emitter" target="spark"/>
    <key name="F" action="flash" target="white"/>
    <key name="G" action="glow"/>
    <key name="B" action="blur" amount="0.01"/>
  </keys>
  <controls>
    <osc path="/show/white" track="2d:white.alpha"/>
    <osc path="/show/flash" action="flash" target="white"/>
    <midi cc="7" channel="1" track="cam:eye.fov" min="30" max="90"/>
    <midi note="36" channel="10" action="scene" target="room"/>
    <midi bend="1" channel="2" track="bend"/>
  </controls>
</demoproject>
)";

// The clean script and the files it names, in a scratch folder.
class CheckFixture : public ::testing::Test {
protected:
    // Writes the files the clean script names. The music lasts exactly ten seconds, which the
    // music faults below expect as "the music's end (10)". logo.z2d is deliberately not written.
    void SetUp() override {
        writeFile(dir.file("tune.wav"), silentWav(10));
        testing_support::writeSolidJpeg(dir.file("logo.jpg"), 16, 16, 200, 100, 50);
        testing_support::writeSolidJpeg(dir.file("mask.jpg"), 16, 16, 255, 255, 255);
    }
    // Every script goes to the same demotest.xml beside those files, so each call replaces the
    // last script and relative names in it resolve to them.
    std::string writeScript(const std::string& text) {
        writeFile(dir.file("demotest.xml"), text);
        return dir.file("demotest.xml");
    }
    ScratchDir dir;
};

// Nothing at all may be printed: a clean script must not even produce notes.
TEST_F(CheckFixture, TheCleanScriptHasNothingToReport) {
    const Checked c = runChecker(writeScript(kCleanScript));
    EXPECT_EQ(c.counts.errors, 0) << c.text;
    EXPECT_EQ(c.counts.warnings, 0) << c.text;
    EXPECT_EQ(c.text, "");
    EXPECT_EQ(c.counts.files, 4);   // the script, the music and two pictures (the packed skin is not there yet)
}

// One fault: `from` in the clean script becomes `to`; the report must hold a line of `kind`
// containing `says`, on the line where `to` begins (or where `at` is, when given).
struct Fault {
    // Becomes the gtest case name through the generator below, so it must be unique and hold only
    // letters and digits.
    const char* name;
    // Only the first occurrence is replaced, so it must pick out the intended spot in the clean
    // script.
    const char* from;
    const char* to;
    const char* kind;
    const char* says;
    const char* at = nullptr;
};

const Fault kFaults[] = {
    {"MalformedXml", R"(b="1"/></object>)", R"(b="1"/></objekt>)", "error",
     "not well-formed XML: Error reading end tag."},
    {"UnknownElement", R"(    <object name="white")", "    <objekt/>\n    <object name=\"white\"", "error",
     "<engine2D> has no element <objekt>: did you mean <object>?", "<objekt/>"},
    {"UnknownAttributeNearestName", R"(end="4.1" blur="0.8" strenght="1.0"/>)", R"(end="4.1" blur="0.8" strength="1.0"/>)",
     "error", "has no attribute 'strength': did you mean 'strenght'?"},
    {"NotANumber", R"(name="trail" start="4" end="4.1" blur)", R"(name="trail" start="four" end="4.1" blur)", "error",
     "start=\"four\" is not a number"},
    {"OutOfRange", R"(fadeout="0.03" blendfunc="0" maxalpha="0.8")", R"(fadeout="0.03" blendfunc="9" maxalpha="0.8")",
     "error", "blendfunc=\"9\" is outside 0..6"},
    {"FractionWhereAWholeNumberGoes", R"(<layer z="0" xres="256")", R"(<layer z="0" xres="256.5")", "error",
     "xres=\"256.5\" is not a whole number"},
    {"ObjectNameTooLong", R"(<object name="white" class="flash")", R"(<object name="whitewhitewhite" class="flash")",
     "error", "name=\"whitewhitewhite\" is longer than 11 characters"},
    {"FxNameTooLong", R"(<FX type="3d" name="room")", R"(<FX type="3d" name="roomroomroom")", "error",
     "name 'roomroomroom' is longer than 9 characters"},
    {"FxNamesNoObject", R"(name="logo" start="2")", R"(name="logx" start="2")", "error",
     "no skin of the script is called 'logx': did you mean 'logo'?"},
    {"FxNamesAnotherKind", R"(class="flash" name="white" start="1")", R"(class="flash" name="logo" start="1")", "error",
     "'logo' is a skin (line 17), not a flash"},
    {"FxNamesNoThing", R"(class="hitcam" name="eye")", R"(class="hitcam" name="eyes")", "error",
     "the scene engine has no scene, camera, emitter, region or object called 'eyes': did you mean 'eye'?"},
    {"EndBeforeStart", R"(name="card" start="6" end="6.1")", R"(name="card" start="6" end="5")", "error",
     "ends (5) before it starts (6)"},
    {"UnknownFxClass", R"(class="glow" name="glow")", R"(class="glo" name="glow")", "error",
     "class \"glo\" is no 2d class (flash, skin, layer, glow, radial, r2txt, shader): did you mean 'glow'?"},
    {"Unknown3dClass", R"(class="hitcam" name="eye")", R"(class="hitcan" name="eye")", "error",
     "did you mean 'hitcam'?"},
    {"UnknownType", R"(<FX type="3d" name="spark")", R"(<FX type="3D" name="spark")", "error",
     "type \"3D\" is neither 2d nor 3d"},
    {"TwoDWithoutClass", R"(<FX type="2d" class="r2txt" name="card")", R"(<FX type="2d" name="card")", "error",
     "of type 2d has no class"},
    {"UnknownObjectClass", R"(name="white" class="flash")", R"(name="white" class="flasj")", "error",
     "class \"flasj\" is none of flash, skin, layer, shader: did you mean 'flash'?"},
    {"UnusedObject", "  </engine2D>",
     "    <object name=\"amber\" class=\"flash\" fadein=\"0.5\" fadeout=\"0.03\"/>\n  </engine2D>", "warning",
     "no FX entry or key uses the flash 'amber'", "name=\"amber\""},
    {"MissingMusic", R"(music="tune.wav")", R"(music="tune2.ogg")", "error", "the music file 'tune2.ogg' is missing"},
    {"MusicThatDoesNotPlay", R"(music="tune.wav")", R"(music="mask.jpg")", "error",
     "the music file 'mask.jpg' does not play as a stream"},
    {"StartPastTheMusic", R"(starttime="0")", R"(starttime="12")", "error",
     "starttime=\"12\" is at or past the music's end (10)"},
    {"EntryAfterTheMusic", R"(name="dancer" start="8" end="8.1")", R"(name="dancer" start="10.5" end="10.6")",
     "warning", "starts at 10.5, at or after the music's end (10): it never plays"},
    {"MissingPicture", R"(texturefile="logo.jpg")", R"(texturefile="nologo.jpg")", "error",
     "the picture 'nologo.jpg' (texturefile) is missing"},
    {"PictureNotAJpeg", R"(texturemaskfile="mask.jpg")", R"(texturemaskfile="tune.wav")", "error",
     "the picture 'tune.wav' (texturemaskfile) is not a JPEG"},
    {"NoFolderForThePackedFile", R"(file="logo.z2d")", R"(file="packed/logo.z2d")", "error",
     "the folder of 'packed/logo.z2d' is missing"},
    {"MissingSkinFile", "  </engine2D>",
     "    <object name=\"keylogo\" class=\"skin\" z=\"3\" fadein=\"0.1\" fadeout=\"0.1\" file=\"gone.z2d\"/>\n  </engine2D>",
     "error", "the skin file 'gone.z2d' is missing", "name=\"keylogo\""},
    {"SkinBeyondTheTimeline", R"(name="logo" class="skin" z="20")", R"(name="logo" class="skin" z="32")", "error",
     "skin 'logo' (line 17) is at z 32: events reach skins 0-30 only", R"(class="skin" name="logo")"},
    {"LayerOverTheSafeSize", R"(<layer z="0" xres="256")", R"(<layer z="0" xres="8192")", "error",
     "xres=\"8192\" is over 4096"},
    {"LayerWithoutSettings", R"(<object name="trail" class="layer">
      <layer z="0" xres="256" yres="256" blenda="4" blendb="5" blendc="4" blendd="5" blur="0.8" strenght="1.0"/></object>)",
     R"(<object name="trail" class="layer"/>)", "error", "layer 'trail' has no <layer> settings"},
    {"SceneEngineAttribute", R"(<object kind="sphere" name="ball"/>)", R"(<object kind="sphere" name="ball" radus="2"/>)",
     "error", "<object name=\"ball\">: unknown attribute \"radus\" ignored (did you mean \"radius\"?)"},
    {"SceneEngineValue", R"(<camera name="eye" path="orbit"/>)", R"(<camera name="eye" path="orbit" fov="500"/>)",
     "error", "fov=\"500\" is outside 5..170"},
    {"HitOnNoCamera", R"(<FX type="3d" name="spark")", R"(<FX type="3d" class="hitcam" name="spark")", "warning",
     "hitcam on 'spark', which is no camera"},
    {"EntryOutOfOrder", R"(name="dancer" start="8")", R"(name="dancer" start="1")", "warning",
     "starts at 1, before the entry on line 12 (7): it waits for that one"},
    {"RadialAttributeOnALayer", R"(end="4.1" blur="0.8" strenght="1.0"/>)",
     R"(end="4.1" blur="0.8" strenght="1.0" passes="3"/>)", "warning",
     "passes is read for radial entries only"},
    {"TwoSkinsInOneSlot", "  </engine2D>",
     "    <object name=\"logo3\" class=\"skin\" z=\"20\" fadein=\"0.1\" fadeout=\"0.1\"/>\n  </engine2D>", "warning",
     "skin 'logo3' takes z 20 from 'logo' (line 17), which is lost", "name=\"logo3\""},
    {"NoScenes", R"(<scene name="room" background="none">)", R"(<scene background="none">)", "error",
     "<scene>: has no name; skipped"},
    {"NoGlowLayer", R"(<layer z="31")", R"(<layer z="30")", "error", "a glow entry, but no layer of the script has z 31",
     R"(class="glow")"},
    // The greetings and keys sections.
    {"UnknownSection", "</demoproject>", "  <greeting/>\n</demoproject>", "error",
     "<demoproject> has no element <greeting>: did you mean <greetings>?", "<greeting/>"},
    {"GreetingsLanguage", R"(<greetings lang="en">)", R"(<greetings lang="eng">)", "error",
     "lang=\"eng\" is neither en nor es: did you mean 'en'?"},
    {"GreetingsAttribute", R"(<greetings lang="en">)", R"(<greetings lange="en">)", "error",
     "<greetings> has no attribute 'lange': did you mean 'lang'?"},
    {"GreetingsElement", R"(<line/>)", R"(<lime/>)", "error", "<greetings> has no element <lime>: did you mean <line>?"},
    {"GreetingsLineTooLong", "Hello from the test show", "Hello from the test show and the rest of the line goes on"
     " and on and on past every limit of the greetings and their font, longer than any screen, and then some more "
     "words so that the show has to cut it where its print cuts a line, which is at two hundred and fifty-five "
     "characters exactly.", "error", "the greetings line is 289 characters: the show cuts it to 255", "<line>Hello"},
    {"GreetingsLineWiderThanTheScreen", "Hello from the test show",
     "Hello from the test show, a line a little too wide for i", "warning",
     "the greetings line is 56 characters: about 55 fit the screen", "<line>Hello"},
    {"GreetingsCharacters", "Hello from the test show", "Hola desde el espect\xc3\xa1" "culo", "warning",
     "characters the font does not draw", "<line>Hola"},
    {"GreetingsLineHoldsAnElement", "Hello from the test show", "Hello <b>from</b> the test show", "error",
     "<line> holds text only: <b> is not shown"},
    {"GreetingsTwice", "</demoproject>", "  <greetings lang=\"en\"><line>again</line></greetings>\n</demoproject>",
     "warning", "another <greetings> of lang en came before: the show plays that one", "<line>again"},
    {"KeysElement", R"(<key name="G")", R"(<kee name="G")", "error", "<keys> has no element <kee>: did you mean <key>?"},
    {"KeyAttribute", R"(target="spark")", R"(targte="spark")", "error",
     "<key> has no attribute 'targte': did you mean 'target'?"},
    {"KeyName", R"(<key name="G")", R"(<key name="Spcae")", "error", "name \"Spcae\" is no key"},
    {"KeyNameNearest", R"(<key name="G")", R"(<key name="Shift+Spcae")", "error", "did you mean 'Space'?"},
    {"KeyTheShowKeeps", R"(<key name="G")", R"(<key name="Home")", "error", "<key> Home restarts the show"},
    {"KeyAction", R"(action="scene")", R"(action="scne")", "error", "action \"scne\" is none of scene, camera"},
    {"KeyActionNearest", R"(action="scene")", R"(action="scne")", "error", "did you mean 'scene'?"},
    {"KeyWithoutTarget", R"(action="scene" target="room")", R"(action="scene")", "error",
     "<key> action scene needs a target (the scene it acts on)", R"(<key name="1")"},
    {"KeyNamesNoThing", R"(action="scene" target="room")", R"(action="scene" target="rooom")", "error",
     "the scene engine has no scene called 'rooom': did you mean 'room'?"},
    {"KeyNamesAnotherThing", R"(action="scene" target="room")", R"(action="scene" target="eye")", "error",
     "'eye' is a camera of the scene engine, not a scene"},
    {"KeyNamesNoObject", R"(action="flash" target="white")", R"(action="flash" target="whit")", "error",
     "no flash of the script is called 'whit': did you mean 'white'?"},
    {"KeyNamesAnotherObject", R"(action="flash" target="white")", R"(action="flash" target="logo")", "error",
     "'logo' is a skin (line 17), not a flash"},
    {"KeyTargetTooLong", R"(action="scene" target="room")", R"(action="scene" target="averyverylongscene")", "error",
     "target 'averyverylongscene' is longer than 11 characters"},
    {"KeyAmountOutOfRange", R"(amount="0.01")", R"(amount="2")", "error", "<key> amount=\"2\" is outside -1..1"},
    {"KeyTargetIgnored", R"(action="glow"/>)", R"(action="glow" target="room"/>)", "warning",
     "action glow takes no target: 'room' is ignored"},
    {"KeyMappedTwice", R"(<key name="G")", R"(<key name="s")", "warning", "key s is mapped on line", R"(<key name="s")"},
    {"ControlsElement", R"(<midi note=)", R"(<midk note=)", "error",
     "<controls> has no element <midk>: did you mean <midi>?"},
    {"ControlPath", R"(path="/show/white")", R"(path="show/white")", "error",
     "<osc> path 'show/white' is no OSC address of the map: an OSC address starts with '/'"},
    {"ControlPathPattern", R"(path="/show/white")", R"(path="/show/*")", "error", "holds none of # * , ? [ ] { }"},
    {"ControlBuiltInPath", R"(path="/show/white")", R"(path="/lumo/seek")", "error",
     "<osc> path /lumo/seek is a built-in address"},
    {"ControlPathTwice", R"(path="/show/flash")", R"(path="/show/white")", "warning",
     "<osc> path /show/white is mapped above too: only the first acts", R"(<osc path="/show/white" action="flash")"},
    {"ControlTrackAndAction", R"(track="2d:white.alpha")", R"(track="2d:white.alpha" action="glow")", "error",
     "<osc> sets a track or presses an action, not both"},
    {"ControlNothingDriven", R"( track="2d:white.alpha")", "", "error", "<osc> names no track and no action",
     R"(<osc path="/show/white"/>)"},
    {"ControlTrackName", R"(track="2d:white.alpha")", R"(track="")", "error", "a track needs a name"},
    {"ControlTrackKind", R"(track="cam:eye.fov")", R"(track="cma:eye.fov")", "warning",
     "track \"cma:eye.fov\": 'cma' is no kind of target (2d, shader, cam, obj, emit, scene): did you mean 'cam'?"},
    {"ControlTrackProperty", R"(track="2d:white.alpha")", R"(track="2d:white.alhpa")", "error",
     "track \"2d:white.alhpa\": 2d has no property 'alhpa' (alpha, r, g, b, blur, strength): did you mean 'alpha'?"},
    {"ControlTrackCamera", R"(track="cam:eye.fov")", R"(track="cam:eey.fov")", "error",
     "track \"cam:eey.fov\": no camera of engine3D named 'eey': did you mean 'eye'?"},
    {"ControlAction", R"(action="flash" target="white"/>
    <midi)", R"(action="flsh" target="white"/>
    <midi)", "error", "<osc> action \"flsh\" is none of scene, camera", R"(action="flsh")"},
    {"ControlActionNearest", R"(action="flash" target="white"/>
    <midi)", R"(action="flsh" target="white"/>
    <midi)", "error", "did you mean 'flash'?", R"(action="flsh")"},
    {"ControlFlashNearest", R"(/show/flash" action="flash" target="white")", R"(/show/flash" action="flash" target="whit")",
     "error", "no flash of the script is called 'whit': did you mean 'white'?"},
    {"ControlSceneNearest", R"(channel="10" action="scene" target="room")", R"(channel="10" action="scene" target="rooom")",
     "error", "the scene engine has no scene called 'rooom': did you mean 'room'?"},
    {"ControlChannel", R"(channel="10")", R"(channel="17")", "error", "<midi> channel=\"17\" is outside 1..16"},
    {"ControlChannelZero", R"(channel="10")", R"(channel="0")", "error", "<midi> channel=\"0\" is outside 1..16"},
    {"ControlCc", R"(cc="7")", R"(cc="130")", "error", "<midi> cc=\"130\" is outside 0..127"},
    {"ControlNote", R"(note="36")", R"(note="128")", "error", "<midi> note=\"128\" is outside 0..127"},
    {"ControlFinePair", R"(cc="7")", R"(cc="40" bits="14")", "error", "a 14-bit <midi> pair is a controller cc 0-31"},
    {"ControlTwoKinds", R"(<midi bend="1")", R"(<midi bend="1" cc="3")", "error",
     "<midi> is one of cc=\"N\", note=\"N\" or bend=\"1\" (it has 2)"},
    {"ControlRecord", R"(track="bend")", R"(track="bend" record="smooth")", "error",
     "<midi> record is step or linear, not 'smooth'"},
    {"ControlOscRange", R"(track="2d:white.alpha")", R"(track="2d:white.alpha" max="2")", "warning",
     "min and max are read for <midi> only"},
    {"KeysNeverRead", R"(interactive="1")", R"(interactive="0")", "warning",
     "interactive is not 1 in <engineDEMO>: the keys are never read", "<keys>"},
};

// gtest calls this to print a parameter in test names and failures; it shows the fault's name
// instead of a byte dump of the struct.
void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

// Every fault runs in a fresh scratch folder with the clean script's music and pictures in place.
class Faults : public CheckFixture, public ::testing::WithParamInterface<Fault> {};

// Gives the 1-based line of the first occurrence, or -1 when absent. With "a\nb" and "b", one
// newline lies before it, giving 2.
int lineContaining(const std::string& text, const std::string& what) {
    const size_t at = text.find(what);
    if (at == std::string::npos) return -1;
    int line = 1;
    for (size_t i = 0; i < at; ++i) line += text[i] == '\n';
    return line;
}

TEST_P(Faults, AreReportedOnTheirLine) {
    const Fault& f = GetParam();
    std::string text = kCleanScript;
    const size_t at = text.find(f.from);
    // A row whose `from` no longer matches fails here, instead of silently checking the unchanged
    // script.
    ASSERT_NE(at, std::string::npos) << "the clean script has no " << f.from;
    text.replace(at, std::string(f.from).size(), f.to);
    const std::string path = writeScript(text);
    // Found in the edited text, so inserted lines are counted.
    const int line = lineContaining(text, f.at ? f.at : f.to);
    ASSERT_GT(line, 0);

    const Checked c = runChecker(path);
    // The report form is "path:line: kind: message", e.g. ".../demotest.xml:12: warning: ...".
    const std::string expected = path + ":" + std::to_string(line) + ": " + f.kind + ": ";
    bool found = false;
    // rfind(expected, 0) is a starts-with test: one report line must both begin with the prefix
    // and contain `says`.
    for (const std::string& l : linesOf(c.text))
        found = found || (l.rfind(expected, 0) == 0 && l.find(f.says) != std::string::npos);
    EXPECT_TRUE(found) << "expected " << expected << "... " << f.says << "\ngot:\n" << c.text;
    // An error row needs at least one error. A warning row must add no error at all, so its edit
    // is judged as a warning only.
    if (std::string(f.kind) == "error") EXPECT_GE(c.counts.errors, 1);
    else EXPECT_EQ(c.counts.errors, 0) << c.text;
}

// The name generator turns each row's name into the instantiated test's suffix, so
// Checker/Faults.NotANumber/... is reported by name.
INSTANTIATE_TEST_SUITE_P(Checker, Faults, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault>& p) { return std::string(p.param.name); });

// Counts over the show's bounds: the first line past them is named.
TEST_F(CheckFixture, SectionsOverTheirCountsNameTheFirstLinePast) {
    std::string lines, keys;
    // With the clean script's own line and four keys before these, the 101st line is l99 and the
    // 65th key the last one added.
    for (int i = 0; i < 100; ++i) lines += "<line>l" + std::to_string(i) + "</line>\n";
    // The names cycle F1 to F8, so the 61 added keys repeat names. Only the count error is checked
    // here.
    for (int i = 0; i < 61; ++i) keys += "<key name=\"F" + std::to_string(i % 8 + 1) + "\" action=\"glow\"/>\n";
    std::string text = kCleanScript;
    // 7 is the length of "<line/>", which is replaced by the hundred new lines after the clean
    // script's own greeting.
    text.replace(text.find("<line/>"), 7, lines);
    // 29 is the length of the G key's element. It is the fifth key, with four before it and B
    // after, so the 61 added keys run from 5th to 65th.
    text.replace(text.find("<key name=\"G\" action=\"glow\"/>"), 29, keys);
    const std::string path = writeScript(text);
    const Checked c = runChecker(path);
    const int line101 = lineContaining(text, "<line>l99<");
    // Each added key is on its own line, so the 61st added key lies 60 lines below the first F1
    // line.
    const int key65 = lineContaining(text, "<key name=\"F1\" action=\"glow\"") + 60;
    EXPECT_NE(c.text.find(path + ":" + std::to_string(line101) +
                          ": error: greetings lines from here on are skipped: the greetings hold 100"),
              std::string::npos)
        << c.text;
    // The 65th key is the first one past a map of 64, so that is the line named.
    EXPECT_NE(c.text.find(path + ":" + std::to_string(key65) + ": error: keys from here on are skipped: a key map holds 64"),
              std::string::npos)
        << c.text;
}

// An object that only a key of the script's map plays is used; the built-in table is off.
TEST_F(CheckFixture, AnObjectOnlyAKeyPlaysIsUsed) {
    std::string text = kCleanScript;
    // A replace of length 0 inserts before the found position; here the object goes just before
    // </engine2D>.
    text.replace(text.find("  </engine2D>"), 0,
                 "    <object name=\"amber\" class=\"flash\" fadein=\"0.5\" fadeout=\"0.03\"/>\n");
    text.replace(text.find("  </keys>"), 0, "    <key name=\"A\" action=\"flash\" target=\"amber\"/>\n");
    // Without the key, this object is the UnusedObject warning row; the key alone must make it
    // used.
    const Checked c = runChecker(writeScript(text));
    EXPECT_EQ(c.counts.errors, 0) << c.text;
    EXPECT_EQ(c.counts.warnings, 0) << c.text;
}

// The checker counts an object as used by a built-in key exactly where a key's row reaches it
// (engine/keys/BuiltInKeys.cpp): every flash, skin and layer slot a script may fill, with and
// without the interactive mode. The rows reach what the checker's own copy listed before.
TEST_F(CheckFixture, TheBuiltInKeysReachWhatTheirRowsSay) {
    // Collects, from the built-in key table, every flash ('f'), skin ('s') and layer ('l') slot a
    // row reaches. Other targets are ignored.
    std::set<std::pair<char, int>> reached;
    for (int i = 0; i < kBuiltInKeyCount; ++i) {
        const KeyReach r = reachOf(kBuiltInKeys[i]);
        if (r.target == KeyTarget::Flash) reached.insert({'f', r.slot});
        if (r.target == KeyTarget::Skin) reached.insert({'s', r.slot});
        if (r.target == KeyTarget::Layer) reached.insert({'l', r.slot});
    }
    const std::set<std::pair<char, int>> before = {
        {'f', 0},  {'f', 1},  {'f', 2},  {'f', 3},  {'s', 0},  {'s', 7},  {'s', 8},  {'s', 9},  {'s', 12},
        {'s', 13}, {'s', 14}, {'s', 15}, {'s', 16}, {'l', 0},  {'l', 1},  {'l', 2},  {'l', 3},  {'l', GLOW_LAYER}};
    // A row added to or removed from the built-in table fails here until this set is updated.
    EXPECT_EQ(reached, before);

    std::string objects;
    // Full layer settings, so each layer object checks clean apart from whether anything uses it.
    const char settings[] = R"(xres="64" yres="64" blenda="4" blendb="5" blendc="4" blendd="5" blur="0.5" strenght="0.5")";
    // One object per slot, named by kind letter and slot, e.g. s12 is the skin at z 12, so the
    // checker's warnings can be told apart.
    for (int i = 0; i < FLASH_COUNT; ++i)
        objects += "<object name=\"f" + std::to_string(i) + "\" class=\"flash\" fadein=\"0.1\" fadeout=\"0.1\"/>\n";
    for (int z = 0; z < SKIN_COUNT; ++z)
        objects += "<object name=\"s" + std::to_string(z) + "\" class=\"skin\" z=\"" + std::to_string(z) +
                   "\" fadein=\"0.1\" fadeout=\"0.1\"/>\n";
    for (int z = 0; z < LAYER_COUNT; ++z)
        objects += "<object name=\"l" + std::to_string(z) + "\" class=\"layer\"><layer z=\"" + std::to_string(z) +
                   "\" " + settings + "/></object>\n";
    // The script has no FX entries and no <keys>, so only the built-in keys can make an object
    // used.
    for (const char* interactive : {"1", "0"}) {
        const Checked c = runChecker(writeScript(
            std::string("<?xml version=\"1.0\" ?>\n<demoproject>\n<engineDEMO name=\"T\" starttime=\"0\" "
                        "loadactions=\"1\" interactive=\"") +
            interactive + "\"/>\n<engine2D>\n" + objects + "</engine2D>\n</demoproject>\n"));
        // The built-in keys count only when interactive is "1"; with "0" every object must be
        // reported as unused.
        const bool keys = interactive[0] == '1';
        auto check = [&](char kind, const char* word, int count) {
            for (int slot = 0; slot < count; ++slot) {
                const std::string warning = std::string("uses the ") + word + " '" + kind + std::to_string(slot) + "'";
                // A "uses the flash 'f0'" warning comes from "no FX entry or key uses the ...". It
                // must be missing exactly when the keys are read and a built-in row reaches that
                // slot.
                EXPECT_EQ(c.text.find(warning) == std::string::npos, keys && reached.count({kind, slot}) > 0)
                    << warning << " (interactive " << interactive << ")\n" << c.text;
            }
        };
        check('f', "flash", FLASH_COUNT);
        check('s', "skin", SKIN_COUNT);
        check('l', "layer", LAYER_COUNT);
    }
}

// Whole files that are no script at all: one error each, on the line that shows it (a script
// nested 200,000 deep is refused before the XML library recurses through it).
TEST_F(CheckFixture, FilesThatAreNoScript) {
    std::string deep = "<demoproject>\n<engineDEMO name=\"t\" loadactions=\"1\"/>\n";
    for (int i = 0; i < 200000; ++i) deep += "<a>";
    for (int i = 0; i < 200000; ++i) deep += "</a>";
    deep += "</demoproject>\n";
    const struct {
        const char* text;
        const char* says;
        int line;
    } kCases[] = {
        {"", "not well-formed XML", 0},
        {"<?xml version=\"1.0\" ?>\n<show>\n</show>\n", "the script has no <demoproject> element", 2},
        {"<demoproject>\n  <engine2D/>\n  <engine3D/>\n</demoproject>\n", "has no <engineDEMO> element", 1},
        {"\x01\x02\xff\xfe<<<>>>\n", "not well-formed XML", 1},
        {deep.c_str(), "elements nested more than 256 deep", 3},
    };
    for (const auto& k : kCases) {
        const std::string path = writeScript(k.text);
        const Checked c = runChecker(path);
        EXPECT_GE(c.counts.errors, 1) << k.says;
        // Only the prefix and the message are checked, each on its own, so further reports from
        // the same file do not matter.
        const std::string at = path + ":" + std::to_string(k.line > 0 ? k.line : 1) + ": error: ";
        EXPECT_NE(c.text.find(at), std::string::npos) << k.says << "\n" << c.text;
        EXPECT_NE(c.text.find(k.says), std::string::npos) << c.text;
    }
}

TEST_F(CheckFixture, AMissingScriptIsOneError) {
    // A missing script is one error and nothing more: no further checks run on it.
    const Checked c = runChecker(dir.file("nothere.xml"));
    EXPECT_EQ(c.counts.errors, 1);
    EXPECT_NE(c.text.find("cannot open the script"), std::string::npos) << c.text;
}

// A script that is no regular file is one error that says so, at once: never a wait on a FIFO
// or an endless read of a device.
TEST_F(CheckFixture, AScriptThatIsNoRegularFileIsOneErrorWithoutWaiting) {
    // A FIFO, an endless device and a folder: each must be refused from what the path is, before
    // any read.
    ASSERT_EQ(mkfifo(dir.file("pipe.xml").c_str(), 0600), 0);
    for (const std::string& path : {dir.file("pipe.xml"), std::string("/dev/zero"), dir.path()}) {
        SCOPED_TRACE(path);
        const Checked c = runChecker(path);
        EXPECT_EQ(c.counts.errors, 1);
        // The message goes on to say what the path is; only its start is fixed here.
        EXPECT_NE(c.text.find(path + ":1: error: cannot open the script: it is "), std::string::npos) << c.text;
    }
}

// The files a script names outside its folder are errors, with their lines, as the show refuses
// them; checking changes nothing outside the folder.
TEST(CheckSandbox, NamesOutsideTheShowsFolderAreErrorsAtTheirLines) {
    testing_support::HostileShow hostile;
    // outside() is taken before and after the run; any difference means the check wrote to
    // something outside the show's folder.
    const std::string before = hostile.outside();
    const Checked c = runChecker(hostile.script);
    EXPECT_EQ(hostile.outside(), before);
    // Each listed line must carry an error of its own, not just the script as a whole.
    for (int line : hostile.outsideLines) {
        const std::string at = hostile.script + ":" + std::to_string(line) + ": error: ";
        const size_t found = c.text.find(at);
        ASSERT_NE(found, std::string::npos) << at << "\n" << c.text;
        // Cut at the next newline, so the words must be in that line's own report and not in a
        // later line.
        const std::string said = c.text.substr(found, c.text.find('\n', found) - found);
        EXPECT_NE(said.find("outside the show's folder"), std::string::npos) << said;
    }
}

TEST_F(CheckFixture, ReturnsTheNumberOfErrors) {
    std::string text = kCleanScript;
    // Two separate faults: 9 is the length of end="6.1" and 16 of music="tune.wav".
    text.replace(text.find(R"(end="6.1")"), 9, R"(end="5")");
    text.replace(text.find(R"(music="tune.wav")"), 16, R"(music="gone.ogg")");
    // checkScript's result is the error count: the entry ending before it starts and the missing
    // music give exactly 2.
    EXPECT_EQ(checkScript(writeScript(text).c_str(), nullptr), 2);
}

// The shipped show, staged with its music and pictures: no errors, and every warning explained
// by a comment on the lines just above the one it names.
TEST(ShippedScript, ChecksClean) {
    // DEMO_STAGE_DIR is set by the build to the staged show, where its music and pictures sit
    // beside the script.
    const std::string path = std::string(DEMO_STAGE_DIR) + "/demotest.xml";
    const Checked c = runChecker(path);
    EXPECT_EQ(c.counts.errors, 0) << c.text;
    const std::vector<std::string> script = linesOf(testing_support::readFile(path));
    for (const std::string& l : linesOf(c.text)) {
        if (l.find(": warning: ") == std::string::npos) continue;
        // A report line starts with the path and a colon, so the line number runs from path.size()
        // + 1 to the next colon: "…/demotest.xml:42: warning: …" gives 42.
        const size_t colon = l.find(':', path.size() + 1);
        const int line = std::stoi(l.substr(path.size() + 1, colon - path.size() - 1));
        bool explained = false;
        // Looks at the three lines above the named one; numbers below 1 are skipped, and script is
        // 0-based, hence i - 1.
        for (int i = line - 3; i < line; ++i)
            explained = explained || (i >= 1 && script[size_t(i - 1)].find("<!-- checker:") != std::string::npos);
        EXPECT_TRUE(explained) << "a warning without a \"<!-- checker: ...\" comment just above it: " << l;
    }
}

}  // namespace
