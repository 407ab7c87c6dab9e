// The <controls> section as the load path reads it: its rows, the tracks they add, the rows the
// show cannot use (skipped, said with their line).
#include "ControlFixture.h"

namespace {

TEST_F(ControlTest, RowsAreReadAndTheirTracksExistWithoutKeys) {
    load();
    // The load reads seven rows, two <osc> and five <midi>, kept in script order.
    const control::ControlMap& map = engine->controls;
    ASSERT_TRUE(map.present);
    ASSERT_EQ(map.oscCount, 2);
    ASSERT_EQ(map.midiCount, 5);
    EXPECT_STREQ(map.osc[0].path, "/lumo/white");
    EXPECT_EQ(map.osc[0].to.track, engine->tracks.indexOf("2d:white.alpha"));
    EXPECT_EQ(map.osc[1].to.action, findKeyAction("flash"));
    // The flash target white is the first flash of the 2D objects, so its slot is 0.
    EXPECT_EQ(map.osc[1].to.key.slot, 0);
    EXPECT_EQ(map.midi[0].kind, control::MidiKind::ControlChange);
    // Channels are written 1 to 16 and stored from 0: channel 1 becomes 0 and channel 10 becomes
    // 9.
    EXPECT_EQ(map.midi[0].channel, 0);
    EXPECT_EQ(map.midi[0].to.min, 30);
    EXPECT_EQ(map.midi[1].channel, 9);
    // The note row on channel 10 presses an action, so its feel is Button.
    EXPECT_EQ(map.midi[1].to.feel, control::Feel::Button);
    // bits="14" marks the cc 1 row as fine.
    EXPECT_TRUE(map.midi[2].fine);
    EXPECT_EQ(map.midi[3].kind, control::MidiKind::PitchBend);
    // Each track a row names exists after the load, including the free names fine, bend and pad,
    // and none of them has keys.
    for (const char* name : {"2d:white.alpha", "cam:orbit.fov", "fine", "bend", "pad"}) {
        const tracks::Track* t = engine->tracks.find(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_TRUE(t->keys().empty());
    }
}

TEST_F(ControlTest, RowsTheShowCannotUseAreSkippedWithTheirLine) {
    const struct {
        const char* row;
        const char* says;
    } kBad[] = {
        {"<osc path=\"white\" track=\"a\"/>", "control skipped: an OSC address starts with '/': white"},
        {"<osc path=\"/a b\" track=\"a\"/>", "control skipped: an OSC address is printable ASCII without spaces"},
        {"<osc path=\"/a/*\" track=\"a\"/>", "control skipped: an OSC address of the map holds none of"},
        {"<osc path=\"/a\"/>", "control skipped: it names no track and no action"},
        {"<osc path=\"/a\" track=\"t\" action=\"glow\"/>", "control skipped: a control sets a track or presses"},
        {"<osc path=\"/a\" action=\"flashh\" target=\"white\"/>", "control skipped: no action is called: flashh"},
        {"<osc path=\"/a\" action=\"flash\" target=\"nothere\"/>",
         "control skipped: no flash of the 2D objects keys reach is called: nothere"},
        {"<osc path=\"/a\" action=\"flash\"/>", "control skipped: a flash control needs a target (a flash)"},
        {"<midi cc=\"128\" track=\"a\"/>", "control skipped: a controller is 0-127: 128"},
        {"<midi note=\"-1\" track=\"a\"/>", "control skipped: a note is 0-127: -1"},
        {"<midi cc=\"1\" channel=\"17\" track=\"a\"/>", "control skipped: a channel is 1-16: 17"},
        {"<midi cc=\"1\" channel=\"0\" track=\"a\"/>", "control skipped: a channel is 1-16: 0"},
        {"<midi cc=\"40\" bits=\"14\" track=\"a\"/>", "control skipped: a 14-bit pair is a controller 0-31"},
        {"<midi cc=\"1\" note=\"2\" track=\"a\"/>", "control skipped: a <midi> row is one of cc, note or bend"},
        {"<midi channel=\"2\" track=\"a\"/>", "control skipped: a <midi> row needs cc, note or bend"},
        {"<midi cc=\"1\" track=\"a\" min=\"x\"/>", "control skipped: min and max are numbers"},
        {"<midi cc=\"1\" track=\"a\" record=\"smooth\"/>", "control skipped: record is step or linear, not: smooth"},
        {"<fader path=\"/a\" track=\"a\"/>", "control skipped: a control is <osc> or <midi>, not: fader"},
    };
    // The bad rows go one per line in table order, followed by one valid row that must be the only
    // one kept.
    std::string rows;
    for (const auto& b : kBad) rows += std::string(b.row) + "\n";
    rows += "<osc path=\"/ok\" track=\"ok\"/>\n";
    const std::string text = said([&] { load("<controls>\n" + rows + "</controls>\n"); });
    int line = 9;   // <controls> is on line 8
    for (const auto& b : kBad) {
        const std::string expected = "demotest.xml:" + std::to_string(line++) + ": " + b.says;
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    // Only /ok survives, and every <midi> row in the table is skipped.
    EXPECT_EQ(engine->controls.oscCount, 1);
    EXPECT_EQ(engine->controls.midiCount, 0);
}

TEST_F(ControlTest, TheMapHoldsItsBoundAndSaysTheRest) {
    std::string rows;
    // Two rows past the bound: the map keeps exactly kMaxControls, and the rest are skipped with a
    // message naming the bound, which the test expects to read 256.
    for (int i = 0; i < control::kMaxControls + 2; ++i)
        rows += "<osc path=\"/p" + std::to_string(i) + "\" track=\"t\"/>\n";
    const std::string text = said([&] { load("<controls>\n" + rows + "</controls>\n"); });
    EXPECT_EQ(engine->controls.oscCount, control::kMaxControls);
    EXPECT_NE(text.find("skipped: the map holds 256 <osc> controls"), std::string::npos) << text;
}

TEST_F(ControlTest, WithoutTheSectionNothingIsMapped) {
    // An empty string writes no <controls> element at all, so present is false and both counts are
    // 0.
    load("");
    EXPECT_FALSE(engine->controls.present);
    EXPECT_EQ(engine->controls.oscCount + engine->controls.midiCount, 0);
}

}  // namespace
