// imagegen <outdir>
// Paints the show's pictures (loading picture and skins) and writes them as baseline JPEGs.
#include <string>

#include "common/CommandLine.h"
#include "imagegen/Pictures.h"

int main(int argc, char** argv) {
    CLI::App app{"Paints the show's pictures (the loading picture and the skins) as JPEG files.", "imagegen"};
    std::string dir;
    app.add_option("outdir", dir, "the folder to write them into (it must exist)")->required();
    int status = 0;
    if (!parseCommandLine(app, argc, argv, status)) return status;
    for (const pictures::PictureJob& job : pictures::all()) {
        paint::Picture picture(job.width, job.height);
        picture.paint(job.display, job.painter);
        if (!picture.save(dir + "/" + job.file, 90)) return 1;
    }
    return 0;
}
