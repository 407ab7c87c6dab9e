// The model importer's answer as the engine reads it back: the bytes a broken or hostile importer
// might send, decoded with every count and index checked. An answer read whole is written again
// as the importer writes it and must read back to the same bytes (no part read differently than
// written). The model harness reaches the decoder too, but behind a process start per input.
#include "FuzzSupport.h"
#include "model/ModelCache.h"
#include "model/ModelWire.h"

namespace {

std::string encoded(const zyl::Answer& answer) {
    return answer.model ? zyl::encodeModel(*answer.model, answer.notes) : zyl::encodeFailure(answer.error, answer.notes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zyl::ModelCache cache;
    zyl::Answer answer;
    std::string why;
    if (!zyl::decodeAnswer(data, size, "", cache, answer, why)) {
        if (why.empty() || answer.model) __builtin_trap();   // a refusal says why and keeps nothing
        return 0;
    }
    if (!answer.model && answer.error.empty()) __builtin_trap();
    const std::string once = encoded(answer);
    zyl::ModelCache cacheAgain;
    zyl::Answer again;
    if (!zyl::decodeAnswer(reinterpret_cast<const uint8_t*>(once.data()), once.size(), "", cacheAgain, again, why) ||
        encoded(again) != once)
        __builtin_trap();
    return 0;
}
