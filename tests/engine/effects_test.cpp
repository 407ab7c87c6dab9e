/*
 * Feeds effect-list scripts to the engine and checks the event records it builds. The tests cover
 * how the type and class attributes pick a code, which bad entries are dropped and which are
 * reported on standard error, and how the parameter block is filled and carried from entry to
 * entry. They also check document order, the loadactions gate, reloading and the capacity limit.
 * Each script goes through load, which reads the header before the list because the header's
 * loadactions flag decides whether the list is read. A last test probes each event-class row's
 * reach at its edge.
 */
#include "EngineFixture.h"

#include <cstring>

#include "engine/script/EventClasses.h"

namespace {

class EffectListTest : public EngineTest {
protected:
    // Both loaders read the same file that script writes; the default header turns loading on.
    void load(const std::string& fx, const std::string& header = "loadactions=\"1\"") {
        const std::string path = script(header, fx);
        engine->loadProjectHeader(path.c_str());
        engine->loadEffectList(path.c_str());
    }
    const Event& rec(int i) { return engine->events.record(i); }
};

// One row of the class table: attributes spliced into an otherwise complete entry, plus the is3D
// flag and class code the record must carry.
struct ClassCase {
    const char* fx;
    uint8_t is3D;
    uint8_t code;
};

class EffectClasses : public EffectListTest, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(EffectClasses, TypeAndClassGiveTheCode) {
    load(std::string("<FX ") + GetParam().fx + " name=\"n\" start=\"1\" end=\"2\"/>\n");
    // Each case must give exactly one record, so an attribute set the loader refused fails on the
    // count before the code is looked at.
    ASSERT_EQ(engine->events.count(), 1);
    EXPECT_EQ(rec(0).is3D, GetParam().is3D);
    EXPECT_EQ(rec(0).classCode, GetParam().code);
}

// The 2d classes flash to r2txt give codes 0 to 5. A 3d entry with no class, or with "camera",
// gives 0, and "hitcam" gives 1. Any fps attribute on a 3d entry gives 6 whatever its class. An
// unrecognised 3d class is kept, unlike an unknown 2d class.
INSTANTIATE_TEST_SUITE_P(
    Cases, EffectClasses,
    ::testing::Values(ClassCase{"type=\"2d\" class=\"flash\"", 0, 0}, ClassCase{"type=\"2d\" class=\"skin\"", 0, 1},
                      ClassCase{"type=\"2d\" class=\"layer\"", 0, 2}, ClassCase{"type=\"2d\" class=\"glow\"", 0, 3},
                      ClassCase{"type=\"2d\" class=\"radial\"", 0, 4}, ClassCase{"type=\"2d\" class=\"r2txt\"", 0, 5},
                      ClassCase{"type=\"3d\"", 1, 0}, ClassCase{"type=\"3d\" class=\"hitcam\"", 1, 1},
                      ClassCase{"type=\"3d\" class=\"hitcam\" fps=\"25\"", 1, 6},
                      ClassCase{"type=\"3d\" fps=\"12\"", 1, 6},
                      ClassCase{"type=\"3d\" class=\"camera\"", 1, 0}));

TEST_F(EffectListTest, SkipsWhatIsNotAnEffect) {
    ::testing::internal::CaptureStderr();
    load("<FX type=\"2D\" class=\"flash\" name=\"a\" start=\"1\" end=\"2\"/>\n"      // capital D
         "<FX class=\"flash\" name=\"a\" start=\"1\" end=\"2\"/>\n"                  // no type
         "<FX type=\"2d\" name=\"a\" start=\"1\" end=\"2\"/>\n"                      // no class
         "<FX type=\"2d\" class=\"Flash\" name=\"a\" start=\"1\" end=\"2\"/>\n"      // unknown class
         "<FX type=\"2d\" class=\"flash\" name=\"a\" end=\"2\"/>\n"                  // no start
         "<FX type=\"3d\" name=\"a\" start=\"1\"/>\n"                                // no end
         "<FX type=\"2d\" class=\"flash\" name=\"tenletters\" start=\"1\" end=\"2\"/>\n"
         "<FX type=\"2d\" class=\"flash\" name=\"ok\" start=\"1\" end=\"2\"/>\n");
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(engine->events.count(), 1);
    EXPECT_STREQ(rec(0).name, "ok");
    // Each refused entry is named by its line; the silent skips (type) say nothing.
    for (const char* line : {"xml:6:", "xml:7:", "xml:8:", "xml:9:", "xml:10:"})
        EXPECT_NE(err.find(line), std::string::npos) << line << "\n" << err;
    EXPECT_EQ(err.find("xml:4:"), std::string::npos) << err;
}

TEST_F(EffectListTest, ParameterBlockCarriesOverFromEntryToEntry) {
    // An attribute an entry leaves out keeps the previous entry's value, so b's fadein reaches c;
    // the first entry has every slot PARAM_UNSET.
    load("<FX type=\"2d\" class=\"flash\" name=\"a\" start=\"1\" end=\"2\"/>\n"
         "<FX type=\"2d\" class=\"flash\" name=\"b\" start=\"2\" end=\"3\" fadein=\"0.05\"/>\n"
         "<FX type=\"2d\" class=\"flash\" name=\"c\" start=\"3\" end=\"4\"/>\n"
         "<FX type=\"2d\" class=\"layer\" name=\"d\" start=\"4\" end=\"5\" fadein=\"0.1\" blur=\"0.5\""
         " fadeout=\"0.2\" strenght=\"0.7\" maxalpha=\"0.3\" fps=\"9\" blendfunc=\"3.9\" z=\"4\"/>\n");
    ASSERT_EQ(engine->events.count(), 4);
    for (float p : rec(0).params) EXPECT_EQ(p, PARAM_UNSET);
    EXPECT_FLOAT_EQ(rec(1).params[0], 0.05f);
    EXPECT_FLOAT_EQ(rec(2).params[0], 0.05f);
    // For a layer, slots 0 to 4 take blur, strenght, blendfunc, fps and z; slot 0 holds blur, not
    // fadein.
    const float* d = rec(3).params;
    EXPECT_FLOAT_EQ(d[0], 0.5f);
    EXPECT_FLOAT_EQ(d[1], 0.7f);
    // blendfunc="3.9" is stored as 3, so that slot keeps only the whole part.
    EXPECT_FLOAT_EQ(d[2], 3.0f);
    EXPECT_FLOAT_EQ(d[3], 9.0f);
    EXPECT_FLOAT_EQ(d[4], 4.0f);
    EXPECT_EQ(d[10], PARAM_UNSET);
    EXPECT_EQ(d[11], PARAM_UNSET);
}

TEST_F(EffectListTest, RadialReadsItsTenSlotsOtherClassesDoNot) {
    load("<FX type=\"2d\" class=\"layer\" name=\"a\" start=\"1\" end=\"2\" passes=\"7\"/>\n"
         "<FX type=\"2d\" class=\"radial\" name=\"b\" start=\"2\" end=\"3\" alphamax=\"0.6\" alphamin=\"0.1\""
         " passes=\"4\" power=\"2\" usemotion=\"1\" motionx=\"5\" motiony=\"6\" motiongen=\"7\""
         " motioncx=\"8\" motioncy=\"9\"/>\n");
    // passes goes into slot 2 only for radial entries.
    EXPECT_EQ(rec(0).params[2], PARAM_UNSET);
    // Radial fills slots 0 to 9 in this attribute order: alphamax, alphamin, passes, power,
    // usemotion, motionx, motiony, motiongen, motioncx, motioncy.
    const float expected[] = {0.6f, 0.1f, 4, 2, 1, 5, 6, 7, 8, 9};
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(rec(1).params[i], expected[i]) << i;
}

TEST_F(EffectListTest, EntriesStayInDocumentOrder) {
    // Start times run 30, 10, 20; records are not sorted by start.
    load("<FX type=\"3d\" name=\"c\" start=\"30\" end=\"31\"/>\n"
         "<FX type=\"3d\" name=\"a\" start=\"10\" end=\"11\"/>\n"
         "<FX type=\"3d\" name=\"b\" start=\"20\" end=\"21\"/>\n");
    EXPECT_STREQ(rec(0).name, "c");
    EXPECT_STREQ(rec(1).name, "a");
    EXPECT_STREQ(rec(2).name, "b");
}

TEST_F(EffectListTest, WithoutLoadActionsNothingIsLoaded) {
    load("<FX type=\"3d\" name=\"a\" start=\"1\" end=\"2\"/>\n", "loadactions=\"0\"");
    EXPECT_EQ(engine->events.count(), 0);
}

TEST_F(EffectListTest, ReloadReplacesTheRecordsInsteadOfAddingACopy) {
    const std::string fx = "<FX type=\"3d\" name=\"a\" start=\"1\" end=\"2\"/>\n"
                           "<FX type=\"3d\" name=\"b\" start=\"2\" end=\"3\"/>\n";
    load(fx);
    // demotest.xml is the name script gives by default, so this rereads the file just loaded.
    const std::string path = dir.file("demotest.xml");
    engine->loadEffectList(path.c_str());
    // Two, not four: a second load replaces the earlier records.
    EXPECT_EQ(engine->events.count(), 2);
}

TEST_F(EffectListTest, RecordsBeyondTheCapacityAreRefusedOnce) {
    std::string fx;
    for (int i = 0; i < EVENT_CAPACITY + 3; ++i)
        fx += "<FX type=\"3d\" name=\"e\" start=\"" + std::to_string(i) + "\" end=\"9999\"/>\n";
    ::testing::internal::CaptureStderr();
    load(fx);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(engine->events.count(), EVENT_CAPACITY);
    size_t mentions = 0;
    // Counts each occurrence of "4096" in the output: three surplus entries must give one message,
    // not three.
    for (size_t at = err.find("4096"); at != std::string::npos; at = err.find("4096", at + 1)) ++mentions;
    EXPECT_EQ(mentions, 1u) << err;
}

}  // namespace

namespace {

// Each row's reach is how far its play function looks for the object it names: an object at
// the last slot the row reaches answers, one just past it does not.
TEST_F(EffectListTest, EveryRowReachesAsFarAsItPlays) {
    for (int k = 0; k < kEventClassCount; ++k) {
        const EventClass& row = kEventClasses[k];
        // A row with reach 0 names no slot range and is not probed.
        if (row.reach == 0) continue;
        // reach - 1 is the last slot that must answer; reach is the first that must not.
        for (int slot : {row.reach - 1, row.reach}) {
            // A fresh engine for each probe, so an object named by an earlier probe cannot answer.
            engine = std::make_unique<DemoEngine>();
            FlashObject* objects = row.target == EventTarget::Flash  ? engine->flashes
                                   : row.target == EventTarget::Skin ? engine->skins
                                                                     : engine->layers;
            objects[slot].setName("probe");
            // Starting at the last layer lets a layer row's hit show as currentLayer moving to
            // slot.
            engine->currentLayer = LAYER_COUNT - 1;
            Event e{};
            e.is3D = row.type[0] == '3';
            e.classCode = row.code;
            e.end = 1;
            // Every slot unset, so no parameter steers what playRecord does.
            for (float& p : e.params) p = PARAM_UNSET;
            std::strcpy(e.name, "probe");
            engine->playRecord(e);
            const bool answered = row.target == EventTarget::Flash ? engine->flashOn[slot]
                                  : row.target == EventTarget::Skin ? engine->skinOn[slot]
                                                                    : engine->currentLayer == slot;
            EXPECT_EQ(answered, slot < row.reach) << row.name << " at " << slot;
        }
    }
}

}  // namespace
