// How long a flash or skin stays on screen once started, worked out from the numbers its paced
// update steps by (FlashObject::updateAt): it rises by its fade-in step each update until it
// reaches its maximum alpha, then holds while a hold counter, set to the event's length, loses
// HOLD_STEP at each hold step (one at once, then one every interval) until it is below zero,
// then falls by its fade-out step each update until it is out. So a skin of start 1 and end 6
// holds for six steps, five seconds, after its fade-in, and is gone after its fade-out.
#pragma once

constexpr float HOLD_STEP = 0.9f;            // what a hold step takes off the hold counter
constexpr float HOLD_INTERVAL_MS = 1000.0f;  // between hold steps, for a hold of a second or more

// The interval between hold steps of a hold of `holdSeconds` (an event's length): a second, or
// half the length when the length is shorter than a second.
float holdIntervalMs(float holdSeconds);

// Seconds from a fader's start until its fade-out has taken it off the screen, with its steps,
// maximum alpha and hold, paced `updatesPerSecond` times a second; infinity when it never goes
// (a fade-out step of 0). This is a fader holding alone, whose first hold step is taken at once:
// faders that hold at the same time share one hold clock (FlashObject::lastHoldStepMs), each
// step taken by one of them, and may each stay longer.
double faderVisibleSeconds(float fadeInStep, float fadeOutStep, float maxAlpha, float holdSeconds,
                           int updatesPerSecond);
