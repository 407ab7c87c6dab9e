/*
 * Adapts the program to the control transport for one live pass. Seek, pause and speed act on the
 * program's engine and author state, and live values are recorded into the author's recorder only
 * in author mode.
 */
#include "app/LiveTransport.h"

#include "app/AuthorMode.h"
#include "app/Program.h"
#include "control/ControlDispatch.h"

namespace {

class ProgramTransport : public control::Transport {
public:
    explicit ProgramTransport(Program& p) : p_(p) {}

    void seekSeconds(double seconds) override {
        DemoEngine& engine = p_.engine;
        // The requested seconds are first brought within the music and then turned into a frame
        // time. While time is held, only the held show seconds move; otherwise playback continues
        // from there, and both paths then position the engine at that time.
        const FrameTime at = engine.timeAtSeconds(engine.secondsWithinMusic(float(seconds)));
        if (engine.timeHeld)
            engine.heldSeconds = at.showSeconds;
        else
            engine.continueAt(at.showSeconds);
        engine.positionAt(at);
    }
    // Outside author mode the author's clock holds the time all the same (nothing moves it on).
    void pause(bool paused) override { author::setPaused(p_.authorState, p_.engine, paused); }
    bool speed(float factor) override {
        // False outside author mode, which tells the caller the speed change was refused.
        if (!p_.author) return false;
        author::setSpeed(p_.authorState, p_.engine, factor);
        return true;
    }

private:
    Program& p_;
};

}  // namespace

void livePass(Program& program, double clockMs) {
    ProgramTransport transport(program);
    program.live.pass(program.engine, &transport, program.author ? &program.authorState.recorder : nullptr, clockMs);
}
