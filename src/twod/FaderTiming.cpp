#include "twod/FaderTiming.h"

#include <cmath>
#include <limits>

namespace {

constexpr double NEVER = std::numeric_limits<double>::infinity();
// Updates of any step count beyond this are as good as never ending (and stay exact in a double).
constexpr double UPDATES_MAX = 1e12;

// Fades of more updates than this are counted rather than stepped (a float's sum can differ
// from the count by an update or two there, a few hundredths of a second at most).
constexpr int STEPPED_MAX = 2000;

// The updates a rise from 0 by `step` takes to reach `top`, stepped in floats as the fader does
// it (0.01 a hundred times is less than 1); `peak` is where it stops.
double updatesToRise(float top, float step, float& peak) {
    float alpha = 0;
    for (int n = 1; n <= STEPPED_MAX; ++n) {
        alpha += step;
        if (alpha >= top) {
            peak = alpha;
            return n;
        }
    }
    const double n = std::fmax(1.0, std::ceil(double(top) / double(step)));
    peak = float(n * double(step));
    return n;
}

// The updates a fall from `peak` by `step` takes to reach 0.
double updatesToFall(float peak, float step) {
    float alpha = peak;
    for (int n = 1; n <= STEPPED_MAX; ++n) {
        alpha -= step;
        if (alpha <= 0) return n;
    }
    return std::fmax(1.0, std::ceil(double(peak) / double(step)));
}

}  // namespace

float holdIntervalMs(float holdSeconds) {
    return holdSeconds < 1.0f ? holdSeconds * HOLD_INTERVAL_MS / 2.0f : HOLD_INTERVAL_MS;
}

double faderVisibleSeconds(float fadeInStep, float fadeOutStep, float maxAlpha, float holdSeconds,
                           int updatesPerSecond) {
    if (updatesPerSecond <= 0) return NEVER;
    const double rate = updatesPerSecond;
    // A step of 0 or less leaves the alpha at or under 0 on the first update: out at once.
    if (!(fadeInStep > 0)) return std::isnan(fadeInStep) ? NEVER : 1.0 / rate;
    if (std::isnan(maxAlpha) || std::isnan(holdSeconds) || !(fadeOutStep > 0)) return NEVER;

    float peak = 0;
    const double fadeIn = updatesToRise(maxAlpha, fadeInStep, peak);
    // The hold ends at the step that takes the counter below 0.
    const double holdSteps = holdSeconds < 0 ? 1.0 : std::floor(double(holdSeconds) / double(HOLD_STEP)) + 1.0;
    const double interval = holdIntervalMs(holdSeconds);
    const double updatesPerStep = interval > 0 ? std::fmax(1.0, std::ceil(interval * rate / 1000.0 - 1e-6)) : 1.0;
    const double fadeOut = updatesToFall(peak, fadeOutStep);
    // The update that reaches the top, the one of the first hold step, those between the steps,
    // then the fade-out.
    const double updates = fadeIn + 1.0 + (holdSteps - 1.0) * updatesPerStep + fadeOut;
    return updates > UPDATES_MAX ? NEVER : updates / rate;
}
