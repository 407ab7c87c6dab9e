// The whole show: start-up, then the live loop or the capture, then shutdown.
#include "app/Startup.h"

#include <memory>

#include "app/Capture.h"
#include "app/Options.h"
#include "app/Program.h"
#include "platform/SessionBus.h"

int runShow(uint32_t expectedScriptSum) { return runShow(expectedScriptSum, Options{}); }

int runShow(uint32_t expectedScriptSum, const Options& options) {
    platform::noSessionBusLaunch();
    const bool capturing = !options.capture.empty();
    if (capturing && !capture_run::prepare(options)) return 1;
    const auto program = std::make_unique<Program>();
    // Live, the first frame comes sooner: the warm-up of later scenes is spread over the first frames.
    if (!capturing) program->warmUp = WarmUp::Spread;
    int status = program->start(options, expectedScriptSum, capturing ? Screen::FixedWindow : Screen::Live);
    if (status != Program::STARTED) return status;
    status = capturing ? capture_run::run(*program, options) : program->run();
    program->stop();
    return status;
}
