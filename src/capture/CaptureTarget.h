// Where a capture goes and in which form, decided from the name the user gave:
//   name.mp4            H.264 + AAC
//   name.mkv            FFV1 + FLAC (lossless)
//   name.png            frames name-000000.png, name-000001.png ... and name.wav
//   name-%04d.png       frames by that pattern (any one %d, %0Nd) and name.wav
//   folder/             frames folder/frame-000000.png ... and folder/audio.wav (also an existing
//                       folder named without the slash)
// Frames are numbered from 0, the index of the frame written. Every file is first written
// beside its final name with ".part" before the extension (".part-1", ".part-2" … where a file
// of that name exists: no existing file is ever written over) and renamed when the capture
// finishes. Every file is made by files/NewFile.h in its folder, opened once; FFmpeg is handed
// our descriptors and opens no name. An existing target is replaced only when it is a file of
// the kind the capture writes (or empty): any other file there is refused, kept as it was.
#pragma once

#include <memory>
#include <string>

#include "files/NewFile.h"

namespace capture {

// One kind of output: a row of the table in CaptureTarget.cpp. A new kind is one row (plus its
// README line): the name's extension picks it, and --help and the messages list it.
struct OutputKind {
    const char* name;          // the extension that picks it, and for messages: "mp4"
    const char* inWords;       // what it holds, for --help: "H.264 + AAC"
    bool frames;               // numbered picture files, the sound in a file of its own
    const char* muxer;         // libavformat's name of the container
    const char* videoCodec;    // libavcodec's encoder
    const char* videoOptions;  // encoder options, "key=value:key=value"
    const char* pixelFormat;   // what the encoder is fed (libavutil's name)
    const char* audioCodec;
    const char* audioMuxer;    // null: the audio goes into the same file as the video
    bool evenSize;             // the picture's chroma is halved: width and height must be even
    bool lossless;             // the pictures and the sound exactly as drawn: a slice may be one
};

struct CaptureTarget {
    const OutputKind* kind = nullptr;
    bool sequence = false;     // numbered frame files, the sound in a file of its own
    std::string video;         // final name, or a frame-name pattern for a sequence
    std::string videoPart;     // the name written while capturing
    std::string audio;         // final name of the sequence's sound file, else empty
    std::string audioPart;
    std::string folderToMake;  // a folder named with a trailing slash that does not exist yet
    // Made by reserveParts: the single file's and the sound file's parts, being written; the
    // folder a sequence's frames are made and renamed in.
    std::shared_ptr<files::NewFile> videoFile, audioFile;
    std::shared_ptr<files::Folder> frames;
};

// The lossless kinds, for messages: ".mkv (lossless FFV1 + FLAC) or .png (…)".
std::string losslessKindsInWords();

// The kinds of output as --help lists them: ".mp4 (H.264 + AAC), ..., or .png (...)".
std::string kindsInWords();

// Decides the target for `path`. On failure returns false and `error` says why, naming the file.
// The part names are the first choice (".part"); reserveParts settles them.
bool chooseTarget(const std::string& path, CaptureTarget& target, std::string& error);

// Settles the part names on ones no file has: the single file's part and the sound file's are
// created here, empty and exclusively (target.videoFile, target.audioFile); a sequence's frame
// pattern is one none of whose names exists in its folder (its frames are created exclusively
// as they come, in target.frames). False, with `error`, when the folder cannot be written, no
// free name is found, or a target is there that must not be replaced (a link, a FIFO, a folder,
// a file that is not of the kind written).
bool reserveParts(CaptureTarget& target, std::string& error);

// Why the file `leaf` of `folder` must not be replaced by a file `muxer` writes (libavformat's
// name: "matroska", "wav" ...): it is no regular file, or holds something else. Empty when it
// may: nothing there, an empty file, or one whose first bytes are of that kind.
std::string replaceFault(const files::Folder& folder, const std::string& leaf, const char* muxer);

// `path` as the command line named it, made absolute against the current folder (start-up then
// enters the show's folder). False, with `error`, when the current folder cannot be known.
bool fromCurrentFolder(const std::string& path, std::string& absolute, std::string& error);

// The name of frame `index` from a sequence pattern.
std::string frameName(const std::string& pattern, long long index);

}  // namespace capture
