// MIDI bytes as a port hands them over, read by the message handler (running status, SysEx,
// 14-bit pairs) against controls of every kind, in pieces of the sizes the first byte chooses.
#include <algorithm>

#include "ControlsEngine.h"
#include "FuzzSupport.h"
#include "control/ControlDispatch.h"
#include "control/MidiMessages.h"
#include "engine/ZYL_DemoEngine.h"

namespace {

const char kScript[] =
    "<demoproject><engine2D><object name=\"white\" class=\"flash\"/></engine2D><controls>"
    "<midi cc=\"7\" track=\"fader\" min=\"30\" max=\"90\"/><midi cc=\"1\" bits=\"14\" channel=\"2\" track=\"fine\"/>"
    "<midi note=\"36\" channel=\"10\" action=\"flash\" target=\"white\"/><midi note=\"40\" track=\"pad\"/>"
    "<midi bend=\"1\" channel=\"3\" track=\"bend\" min=\"-1\" max=\"1\"/></controls></demoproject>";

DemoEngine& engine() { return fuzz::controlsEngine(kScript); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    DemoEngine& e = engine();
    static control::InputQueue queue;
    control::MidiReader reader;
    control::DispatchCounts dispatched;
    const size_t piece = 1 + data[0] % 8;
    for (size_t at = 1; at < size; at += piece) {
        queue.clear();
        reader.read(data + at, std::min(piece, size - at), e.controls, queue);
        if (queue.count > int(piece) * control::kMaxControls) __builtin_trap();
        control::apply(queue, e, nullptr, nullptr, dispatched);
    }
    for (size_t i = 0; i < e.tracks.size(); ++i) {
        const float v = e.tracks.at(i).value(0);
        if (!(v >= -1 && v <= 90)) __builtin_trap();   // every value within its control's range
    }
    return 0;
}
