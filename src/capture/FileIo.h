// FFmpeg writes through descriptors of files we made (files/NewFile.h): a context of its own on
// each, so no muxer ever opens a name (and with it a link or a FIFO put there).
#pragma once

struct AVIOContext;

namespace capture {

// A writing, seeking context on `fd` (which stays ours to close); null when out of memory.
AVIOContext* ioOnFile(int fd);
// The descriptor a context of ioOnFile writes to.
int fileOfIo(const AVIOContext* io);
// Flushes and frees the context (null afterwards). Negative when a write failed.
int closeIo(AVIOContext*& io);

}  // namespace capture
