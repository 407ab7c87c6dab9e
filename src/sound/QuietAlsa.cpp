/*
 * Swaps libasound's error handler for one that drops every message, and a null handler brings back
 * the library's default; the flag makes repeated calls do nothing.
 */
#include "sound/QuietAlsa.h"

#ifdef DEMO_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace audio {

#ifdef DEMO_HAVE_ALSA
namespace {
void dropMessage(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

void QuietAlsa::hush() {
    if (hushed_) return;
    snd_lib_error_set_handler(dropMessage);
    hushed_ = true;
}

void QuietAlsa::restore() {
    if (!hushed_) return;
    snd_lib_error_set_handler(nullptr);
    hushed_ = false;
}
#else
void QuietAlsa::hush() {}
void QuietAlsa::restore() {}
#endif

}  // namespace audio
