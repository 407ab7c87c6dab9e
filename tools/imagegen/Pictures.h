// The show's pictures: what each file is called, its size, how it is shown and how it is painted.
#pragma once

#include <vector>

#include "imagegen/Paint.h"

namespace pictures {

struct PictureJob {
    const char* file;
    int width, height;
    paint::Display display;
    paint::Rgb (*painter)(float u, float v, float pixel);
};

// Every picture imagegen writes.
const std::vector<PictureJob>& all();

}  // namespace pictures
