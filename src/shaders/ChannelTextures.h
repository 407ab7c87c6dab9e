// The textures a shader layer's channels read that are not another layer's picture: the music's
// spectrum and waveform, the fixed noise, pictures of the show's folder, and black for a channel
// that has nothing (a missing file, an unknown channel, a picture that does not decode).
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <string>

namespace shaders {

struct Texture {
    GLuint name = 0;
    int width = 0, height = 0;
};

// 512 x 2, one channel (red): row 0 the spectrum, row 1 the waveform (0.5 silence).
Texture makeAudioTexture();
void uploadAudio(const Texture& audio, const uint8_t* texels);   // 2 × 512 bytes, no allocation
// 256 x 256 RGBA of a fixed sequence, the same on every machine and run; repeats, mipmapped.
Texture makeNoiseTexture();
// 1 x 1 black.
Texture makeBlackTexture();
// A JPEG or PNG of the show's folder (files::Kind::Picture), upright (its top row at t = 1),
// mipmapped and repeating. False, with `error` in words that follow the file's name.
bool loadPicture(const std::string& file, Texture& out, std::string& error);
// Why a file's bytes would not serve as a channel picture, in words that follow its name; empty
// when they would (no GL: the checker asks).
std::string pictureProblem(const std::string& bytes);
// A colour picture of width x height for layers' outputs and the frame's copy (cleared to 0).
Texture makeColourTexture(int width, int height);
void releaseTexture(Texture& texture);

// The noise's bytes (tests compare them).
void noiseTexels(uint8_t* out256x256x4);

}  // namespace shaders
