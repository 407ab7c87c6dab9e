// OSC packets, as liblo writes them, read into inputs and applied: a track's live value, an
// action's press, the built-in addresses; malformed packets and bundles dropped whole, counted.
#include "ControlFixture.h"

#include <cstring>

namespace {

using control::InputKind;

// Stands in for the transport and writes each call it receives as text, so a test can compare the
// whole sequence of calls in order.
struct RecordingTransport : control::Transport {
    std::vector<std::string> calls;
    // speed() answers with this flag; the second half of the built-in test turns it off.
    bool author = true;
    // std::to_string prints a double with six decimals, so a seek to 12.5 is recorded as "seek
    // 12.500000", the form the expected strings use.
    void seekSeconds(double s) override { calls.push_back("seek " + std::to_string(s)); }
    void pause(bool p) override { calls.push_back(p ? "pause" : "play"); }
    bool speed(float f) override {
        calls.push_back("speed " + std::to_string(f));
        return author;
    }
};

// Hands the bytes to readOscPacket: true means the packet was read (its inputs queued, or counted
// as unmapped), false that it was dropped and counted.
bool read(ControlTest* t, const std::vector<uint8_t>& bytes, control::InputQueue& queue, control::OscCounts& counts,
          const control::ControlMap& map) {
    return control::readOscPacket(bytes.data(), bytes.size(), map, queue, counts);
}

TEST_F(ControlTest, ATracksMessageSetsItsLiveValueUntilTheNext) {
    load();
    // Each case pairs a type tag string and its arguments with the live value expected. T and F
    // carry no argument and read as 1 and 0.
    const struct {
        const char* types;
        std::vector<double> values;
        float live;
    } kCases[] = {
        {"f", {0.25}, 0.25f}, {"i", {3}, 3.0f},        {"d", {-1.5}, -1.5f},
        {"sf", {0.75}, 0.75f},   // the first numeric argument
        {"T", {}, 1.0f},      {"F", {}, 0.0f},
    };
    for (const auto& c : kCases) {
        ASSERT_TRUE(read(this, oscMessage("/lumo/white", c.types, c.values), queue, counts, engine->controls));
        applyQueue();
        // Asking twice without a new message checks that the value stays until the next message
        // replaces it.
        EXPECT_EQ(live("2d:white.alpha"), c.live) << c.types;
        EXPECT_EQ(live("2d:white.alpha"), c.live) << "held";
    }
    EXPECT_EQ(counts.dropped, 0);
}

TEST_F(ControlTest, AnyMessageToAnActionIsOnePress) {
    load();
    ASSERT_FALSE(engine->flashOn[0]);
    ASSERT_TRUE(read(this, oscMessage("/flash"), queue, counts, engine->controls));
    ASSERT_EQ(queue.count, 1);
    EXPECT_EQ(queue.items[0].kind, InputKind::Action);
    applyQueue();
    EXPECT_TRUE(engine->flashOn[0]);
    // A button's release (its first number 0) presses nothing; any other number does.
    for (const auto& m : {oscMessage("/flash", "f", {0}), oscMessage("/flash", "f", {1}), oscMessage("/flash", "s")})
        ASSERT_TRUE(read(this, m, queue, counts, engine->controls));
    // applyQueue emptied the queue, so these two items come from the 1 and the string-only
    // message; the release with 0 added nothing.
    EXPECT_EQ(queue.count, 2);
}

TEST_F(ControlTest, BuiltInAddressesReachTheTransport) {
    load();
    RecordingTransport transport;
    for (const auto& m : {oscMessage("/lumo/seek", "f", {12.5}), oscMessage("/lumo/pause", "i", {1}),
                          oscMessage("/lumo/pause", "i", {0}), oscMessage("/lumo/speed", "f", {0.5}),
                          oscMessage("/lumo/row", "i", {64})})
        ASSERT_TRUE(read(this, m, queue, counts, engine->controls));
    applyQueue(&transport);
    // A row reaches the transport as a seek to that row's time, so the expected text uses the
    // engine's own conversion of row 64 to seconds.
    const std::string rowSeek = "seek " + std::to_string(engine->secondsAtTrackRow(64));
    EXPECT_EQ(transport.calls, (std::vector<std::string>{"seek 12.500000", "pause", "play", "speed 0.500000", rowSeek}));
    EXPECT_EQ(dispatched.refused, 0);

    transport.author = false;   // outside author mode the speed is refused, counted
    ASSERT_TRUE(read(this, oscMessage("/lumo/speed", "f", {2}), queue, counts, engine->controls));
    // A seek to a negative time is refused as well, which makes the refused count go from 0 to 2.
    ASSERT_TRUE(read(this, oscMessage("/lumo/seek", "f", {-3}), queue, counts, engine->controls));
    applyQueue(&transport);
    EXPECT_EQ(dispatched.refused, 2);
}

TEST_F(ControlTest, ABundleIsReadWholeOrDroppedWhole) {
    load();
    // The nested bundle's message and the outer message each yield one queued input, for a count
    // of 2.
    const auto good = oscBundle({oscMessage("/lumo/white", "f", {0.5}), oscBundle({oscMessage("/flash")})});
    ASSERT_TRUE(read(this, good, queue, counts, engine->controls));
    EXPECT_EQ(queue.count, 2);
    queue.clear();

    auto broken = oscBundle({oscMessage("/lumo/white", "f", {0.5}), oscMessage("/flash")});
    // The offset is the 8-byte "#bundle" header, the 8-byte time tag, the first element's 4-byte
    // size and its bytes. The second element's size starts here, and because it is big-endian, +3
    // is its lowest byte.
    const size_t second = 16 + 4 + oscMessage("/lumo/white", "f", {0.5}).size();
    broken[second + 3] = 200;   // the second element's size runs past the end
    EXPECT_FALSE(read(this, broken, queue, counts, engine->controls));
    EXPECT_EQ(queue.count, 0) << "nothing of a malformed bundle is used";
    EXPECT_EQ(counts.dropped, 1);
}

TEST_F(ControlTest, MalformedPacketsAreDroppedAndCounted) {
    load();
    const auto message = oscMessage("/lumo/white", "f", {0.5});
    std::vector<uint8_t> deep = oscMessage("/flash");
    // Wraps the message kMaxBundleDepth + 1 times, one level past what the reader accepts.
    for (int i = 0; i < control::kMaxBundleDepth + 1; ++i) deep = oscBundle({deep});
    std::vector<uint8_t> nan = message;
    const uint8_t nanBits[] = {0x7f, 0xc0, 0, 0};
    // The float argument is the message's last four bytes, and they are replaced in place.
    std::memcpy(nan.data() + nan.size() - 4, nanBits, 4);
    const std::vector<std::vector<uint8_t>> kBad = {
        {},                                                  // empty
        std::vector<uint8_t>(message.begin(), message.end() - 4),   // truncated: the float missing
        std::vector<uint8_t>(message.begin(), message.end() - 1),   // not a multiple of 4
        {'/', 'a', 'b', 'c'},                                // no terminator
        std::vector<uint8_t>(control::kMaxPacketBytes + 4, 0),   // oversized
        oscMessage("/lumo/white", "s"),                      // a track's message without a number
        oscMessage("/lumo/seek"),                            // a built-in address without a number
        oscMessage("/lumo/pause", "i", {7}),                 // a switch takes 0 or 1 only
        oscMessage("/lumo/pause", "f", {0.5}),
        nan,                                                 // not a number
        deep,                                                // bundles too deep
        {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0},   // a bundle without its time tag
    };
    for (size_t i = 0; i < kBad.size(); ++i)
        EXPECT_FALSE(read(this, kBad[i], queue, counts, engine->controls)) << "case " << i;
    EXPECT_EQ(queue.count, 0);
    // Each bad packet is dropped once, so the dropped count equals the number of cases.
    EXPECT_EQ(counts.dropped, long(kBad.size()));
    // An address that no control maps is still a well-formed packet. It is counted as unmapped
    // rather than dropped, and queues nothing.
    EXPECT_TRUE(read(this, oscMessage("/nobody/maps/this", "f", {1}), queue, counts, engine->controls));
    EXPECT_EQ(counts.unmapped, 1);
    EXPECT_EQ(queue.count, 0);
}

}  // namespace
