// MIDI bytes through the message handler (no port): control changes of 7 and 14 bits, notes,
// pitch bend, channels, running status, system messages skipped; and, where the machine has an
// ALSA sequencer, the same through the virtual port.
#include "ControlFixture.h"

#include <RtMidi.h>

#include "control/MidiMessages.h"
#include "control/MidiPort.h"

namespace {

// One run of bytes and the number of inputs it must queue. For the last input it gives either the
// track and the value it sets live or, when track is null, an action press.
struct MidiCase {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* track;     // null: an action's press is expected
    float value;
    int inputs;
};

TEST_F(ControlTest, MidiBytesBecomeTheMappedInputs) {
    load();
    // Worked values: cc 7 maps 0..127 onto the row's 30..90, so 127 gives 90. 14-bit coarse 64 is
    // 64<<7 = 8192 over 16383, and coarse 127 with fine 127 (cc 33) is 16383/16383 = 1. Pitch bend
    // with LSB 0 and MSB 0x40 is 8192, mapped to -1 + 2*8192/16383, just above 0.
    const MidiCase kCases[] = {
        {"cc 7 on channel 1, 0..127 to 30..90", {0xB0, 7, 127}, "cam:orbit.fov", 90.0f, 1},
        {"cc 7 at 0", {0xB0, 7, 0}, "cam:orbit.fov", 30.0f, 1},
        {"running status: two values, the last holds", {0xB0, 7, 0, 7, 127}, "cam:orbit.fov", 90.0f, 2},
        {"a clock byte inside a message", {0xB0, 0xF8, 7, 127}, "cam:orbit.fov", 90.0f, 1},
        {"another channel is not mapped", {0xB1, 7, 127}, nullptr, 0, 0},
        {"another controller is not mapped", {0xB0, 8, 127}, nullptr, 0, 0},
        {"14-bit: the coarse part", {0xB1, 1, 64}, "fine", float(64 << 7) / 16383.0f, 1},
        {"14-bit: coarse then fine", {0xB1, 1, 127, 0xB1, 33, 127}, "fine", 1.0f, 2},
        {"pitch bend, top", {0xE2, 0x7F, 0x7F}, "bend", 1.0f, 1},
        {"pitch bend, bottom", {0xE2, 0, 0}, "bend", -1.0f, 1},
        {"a note's velocity on channel 16", {0x9F, 40, 127}, "pad", 1.0f, 1},
        {"note off", {0x8F, 40, 64}, "pad", 0.0f, 1},
        {"note on at velocity 0 is off", {0x9F, 40, 0}, "pad", 0.0f, 1},
        {"SysEx is skipped, its data too", {0xF0, 0x7E, 7, 1, 0xF7, 0xB0, 7, 127}, "cam:orbit.fov", 90.0f, 1},
        {"a status byte ends a SysEx", {0xF0, 0x7E, 0xB0, 7, 127}, "cam:orbit.fov", 90.0f, 1},
        {"data without a status is skipped", {7, 127}, nullptr, 0, 0},
        {"a note on channel 10 presses the flash", {0x99, 36, 100}, nullptr, 0, 1},
        {"a note's velocity is its value", {0x9F, 40, 64}, "pad", 64 / 127.0f, 1},
        {"channel 16 is not channel 1", {0xBF, 7, 127}, nullptr, 0, 0},
        {"14-bit: the fine part before any coarse one", {0xB1, 33, 127}, "fine", 127 / 16383.0f, 1},
        {"pitch bend, the middle", {0xE2, 0, 0x40}, "bend", -1 + 2 * 8192 / 16383.0f, 1},
        {"poly pressure is no note", {0xAF, 40, 127}, nullptr, 0, 0},
        {"channel pressure takes one byte", {0xD0, 7, 127}, nullptr, 0, 0},
        {"a program change takes one byte", {0xC0, 5, 0xB0, 7, 127}, "cam:orbit.fov", 90.0f, 1},
        {"a status byte inside a message drops its start", {0xB0, 7, 0x9F, 40, 127}, "pad", 1.0f, 1},
        {"a lone status byte", {0xB0}, nullptr, 0, 0},
        {"undefined system bytes end the running status", {0xB0, 7, 127, 0xF4, 7, 0, 0xF5, 7, 0}, "cam:orbit.fov",
         90.0f, 1},
        {"undefined and reset real-time bytes inside a message", {0xB0, 0xF9, 7, 0xFD, 0xFF, 127}, "cam:orbit.fov",
         90.0f, 1},
    };
    for (const MidiCase& c : kCases) {
        // A fresh reader per case, so running status and a half-read message never carry from one
        // case into the next.
        control::MidiReader reader;
        queue.clear();
        reader.read(c.bytes.data(), c.bytes.size(), engine->controls, queue);
        // Checks the number of queued inputs; cases that queue nothing stop here.
        ASSERT_EQ(queue.count, c.inputs) << c.what;
        if (!c.inputs) continue;
        // Only the last input is checked, because with running status the later value is the one
        // that must hold.
        const control::Input& last = queue.items[queue.count - 1];
        if (!c.track) {
            EXPECT_EQ(last.kind, control::InputKind::Action) << c.what;
            applyQueue();
            // Note 36 on channel 10 is mapped to the flash on white, which is slot 0.
            EXPECT_TRUE(engine->flashOn[0]) << c.what;
            continue;
        }
        applyQueue();
        EXPECT_NEAR(live(c.track), c.value, 1e-5) << c.what;
    }
}

TEST_F(ControlTest, MessagesSplitAcrossReadsAreJoined) {
    load();
    control::MidiReader reader;
    // A control change split after its controller byte: nothing is queued until the value arrives
    // in the second read.
    const uint8_t first[] = {0xB0, 7}, second[] = {64};
    reader.read(first, sizeof first, engine->controls, queue);
    EXPECT_EQ(queue.count, 0);
    reader.read(second, sizeof second, engine->controls, queue);
    ASSERT_EQ(queue.count, 1);
    applyQueue();
    // A value of 64 on the 30..90 range gives 30 + 60*64/127, about 60.24.
    EXPECT_NEAR(live("cam:orbit.fov"), 30 + 60 * 64 / 127.0f, 1e-4);
}

TEST_F(ControlTest, TheVirtualPortCarriesMessagesWhereThereIsASequencer) {
    // Without read and write access to the sequencer device, opening the port must fail with a
    // message naming ALSA, and the rest of the test is skipped.
    if (access(control::kSequencerDevice, R_OK | W_OK) != 0) {
        control::MidiPort port;
        std::string error;
        EXPECT_FALSE(port.open("", error));
        EXPECT_NE(error.find("no ALSA sequencer"), std::string::npos) << error;
        GTEST_SKIP() << "this machine has no ALSA sequencer (no /dev/snd/seq): the virtual port cannot be made";
    }
    load();
    control::MidiPort port;
    std::string error;
    ASSERT_TRUE(port.open("", error)) << error;
    RtMidiOut out(RtMidi::LINUX_ALSA, "lumo-test");
    // found starts at the port count, meaning no port; the last port whose name holds the port
    // name wins.
    unsigned found = out.getPortCount();
    for (unsigned i = 0; i < out.getPortCount(); ++i)
        if (out.getPortName(i).find(control::kMidiPortName) != std::string::npos) found = i;
    ASSERT_LT(found, out.getPortCount());
    out.openPort(found);
    const std::vector<unsigned char> message = {0xB0, 7, 127};
    out.sendMessage(&message);
    control::MidiReader reader;
    // Polls the port every 2 ms until the sent message is queued, for at most 30 seconds.
    ASSERT_TRUE(waitUntil([&] {
        port.read(reader, engine->controls, queue);
        return queue.count > 0;
    }, 30));
    applyQueue();
    EXPECT_EQ(live("cam:orbit.fov"), 90.0f);
}

}  // namespace
