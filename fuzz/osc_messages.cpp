// An OSC packet as the port hands it over: read into inputs (liblo decodes the messages, the
// bundles' framing is walked by the show) and applied to an engine whose controls map a track
// and an action, through a transport that only counts.
#include "ControlsEngine.h"
#include "FuzzSupport.h"
#include "control/ControlDispatch.h"
#include "control/OscMessages.h"
#include "engine/ZYL_DemoEngine.h"

namespace {

const char kScript[] =
    "<demoproject><engine2D><object name=\"white\" class=\"flash\"/></engine2D><controls>"
    "<osc path=\"/lumo/white\" track=\"2d:white.alpha\"/><osc path=\"/flash\" action=\"flash\" target=\"white\"/>"
    "<osc path=\"/blur\" action=\"blur\"/></controls></demoproject>";

struct CountingTransport : control::Transport {
    long calls = 0;
    void seekSeconds(double) override { ++calls; }
    void pause(bool) override { ++calls; }
    bool speed(float) override { return ++calls, true; }
};

DemoEngine& engine() { return fuzz::controlsEngine(kScript); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DemoEngine& e = engine();
    static control::InputQueue queue;
    control::OscCounts counts;
    control::DispatchCounts dispatched;
    CountingTransport transport;
    queue.clear();
    const bool read = control::readOscPacket(data, size, e.controls, queue, counts);
    if (!read && queue.count != 0) __builtin_trap();           // a dropped packet leaves nothing
    if (queue.count > control::kMaxInputsInPacket) __builtin_trap();
    control::apply(queue, e, &transport, nullptr, dispatched);
    if (e.tracks.size() != 1) __builtin_trap();                 // nothing from the network adds tracks
    return 0;
}
