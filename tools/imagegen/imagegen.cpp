// imagegen <outdir>
// Paints the show's pictures (loading picture and skins) and writes them as baseline JPEGs.
#include <cstdio>
#include <string>

#include "imagegen/Pictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: imagegen <outdir>\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (const pictures::PictureJob& job : pictures::all()) {
        paint::Picture picture(job.width, job.height);
        picture.paint(job.display, job.painter);
        if (!picture.save(dir + "/" + job.file, 90)) return 1;
    }
    return 0;
}
