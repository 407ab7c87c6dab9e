/*
 * Opens the OSC and MIDI ports asked for, each reported in one warning line; each pass clears the
 * queue, fills it from OSC then MIDI and applies it. The dropped and refused counts are
 * cumulative, and a pass reports only their growth since the last report, at most once per second
 * of clockMs.
 */
#include "control/LiveControl.h"

#include "engine/ZYL_DemoEngine.h"
#include "platform/Log.h"

namespace control {

namespace {
constexpr double kSayEveryMs = 1000;
}

void LiveControl::open(const std::string& oscSpec, bool midiAsked, const std::string& midiPort) {
    std::string error;
    if (!oscSpec.empty()) {
        if (!osc.open(oscSpec, error))
            platform::warn("osc", "%s; the show goes on without OSC", error.c_str());
        else if (osc.opensToNetwork())
            platform::warn("osc", "listening on %s, open to the network: anyone who reaches this port drives the show",
                           osc.boundAddress().c_str());
        else
            platform::warn("osc", "listening on %s (this machine only)", osc.boundAddress().c_str());
    }
    if (midiAsked) {
        if (!midi.open(midiPort, error))
            platform::warn("midi", "%s", error.c_str());
        else
            platform::warn("midi", "%s", midiPort.empty() ? "listening on the virtual port Lumo"
                                                          : ("connected to " + midiPort).c_str());
    }
}

void LiveControl::pass(DemoEngine& engine, Transport* transport, Recorder* recorder, double clockMs) {
    // A queue at a time: what is left waits in the socket and RtMidi's queue for the next pass.
    queue.clear();
    osc.read(engine.controls, queue, oscCounts);
    midi.read(midiReader, engine.controls, queue);
    apply(queue, engine, transport, recorder, dispatched);

    // lastSaidMs_ starts far in the past, so the first pass with news reports at once; nothing is
    // said while neither count grew.
    if (clockMs - lastSaidMs_ < kSayEveryMs) return;
    if (oscCounts.dropped == droppedSaid_ && dispatched.refused == refusedSaid_) return;
    lastSaidMs_ = clockMs;
    // For example, 15 dropped with 10 already said reports 5 new, with 15 as the total.
    if (oscCounts.dropped != droppedSaid_)
        platform::warn("osc", "%ld malformed, truncated or oversized packets dropped (%ld of %ld in all)",
                       oscCounts.dropped - droppedSaid_, oscCounts.dropped, oscCounts.packets);
    if (dispatched.refused != refusedSaid_)
        platform::warn("control", "%ld messages the show could not take (a speed outside author mode, a row or "
                                  "time out of reach, a value beyond 1e9)",
                       dispatched.refused - refusedSaid_);
    // Updated only when something was said, so growth during a quiet second is carried into the
    // next report.
    droppedSaid_ = oscCounts.dropped;
    refusedSaid_ = dispatched.refused;
}

}  // namespace control
