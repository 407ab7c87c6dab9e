// The Vorbis writer stamps every Ogg page with a random stream serial number; giving the file a
// fixed one makes the tune byte-for-byte the same on every build.
#pragma once

#include <cstdint>
#include <string>

namespace musicgen {

bool fixOggSerial(const std::string& path, uint32_t serial, std::string& error);

}  // namespace musicgen
