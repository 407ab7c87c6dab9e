/*
 * Rewrites an Ogg file in place so that each page it walks carries a given stream serial number
 * and a checksum recomputed to match. fixOggSerial reads the whole file into memory and steps
 * through it page by page, sizing each page from its 27-byte header and segment table. It then
 * writes the buffer back over the same path. The CRC table is built on the first call and reused
 * after that.
 */
#include "OggSerial.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace musicgen {

namespace {

// Ogg's page checksum: CRC-32, polynomial 0x04C11DB7, not reflected, starting from 0.
uint32_t oggCrc(const uint8_t* data, size_t size) {
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int b = 0; b < 8; ++b) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            table[i] = r;
        }
        ready = true;
    }
    uint32_t crc = 0;
    // The top byte of the running CRC, combined with the next data byte, picks the table entry;
    // the CRC is then shifted left by one byte.
    for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xFF];
    return crc;
}

void putLe32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}

}  // namespace

bool fixOggSerial(const std::string& path, uint32_t serial, std::string& error) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t chunk[65536];
        size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
        std::fclose(f);
    }
    size_t at = 0;
    while (at < bytes.size()) {
        // Each page must start with the "OggS" capture pattern and have its full 27-byte header
        // present.
        if (bytes.size() - at < 27 || std::memcmp(&bytes[at], "OggS", 4) != 0) {
            error = path + " is not an Ogg file";
            return false;
        }
        // Byte 26 holds the number of segments, and the body length is the sum of their lacing
        // values. For example, lacing values 255 and 10 give a 265-byte body and a page of 27 + 2
        // + 265 = 294 bytes.
        const size_t segments = bytes[at + 26];
        size_t body = 0;
        // A segment table cut off by the end of the file stops the walk, and the remaining bytes
        // are written back unchanged.
        if (bytes.size() - at < 27 + segments) break;
        for (size_t s = 0; s < segments; ++s) body += bytes[at + 27 + s];
        const size_t pageSize = 27 + segments + body;
        if (bytes.size() - at < pageSize) {
            error = path + " ends inside a page";
            return false;
        }
        // The serial sits at offset 14 and the checksum at offset 22, both little-endian.
        putLe32(&bytes[at + 14], serial);
        // The checksum covers the whole page with its own field taken as zero, so the field is
        // cleared before the CRC is computed.
        putLe32(&bytes[at + 22], 0);
        putLe32(&bytes[at + 22], oggCrc(&bytes[at], pageSize));
        at += pageSize;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) error = "cannot rewrite " + path;
    return ok;
}

}  // namespace musicgen
