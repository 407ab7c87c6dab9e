// Writes the header that carries the built-in byte sum of the shipped project script:
// the sum of its bytes, minus one, modulo 2^32.
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/CommandLine.h"

int main(int argc, char** argv) {
    CLI::App app{"Writes the header with the built-in byte sum of the shipped project script.", "scriptsum"};
    std::string script, header;
    app.add_option("script.xml", script, "the project script")->required();
    app.add_option("header.h", header, "the header to write")->required();
    int status = 0;
    if (!parseCommandLine(app, argc, argv, status)) return status;

    std::FILE* in = std::fopen(script.c_str(), "rb");
    if (!in) {
        std::fprintf(stderr, "scriptsum: cannot open %s\n", script.c_str());
        return 1;
    }
    uint32_t sum = 0;
    int c;
    do {
        c = std::fgetc(in);
        sum += uint32_t(c);  // the end-of-file -1 counts too
    } while (c != EOF);
    std::fclose(in);
    std::FILE* out = std::fopen(header.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "scriptsum: cannot write %s\n", header.c_str());
        return 1;
    }
    std::fprintf(out, "// Made by scriptsum from the shipped script; do not edit.\n#pragma once\n"
                      "#define SHIPPED_SCRIPT_SUM 0x%08Xu\n", unsigned(sum));
    std::fclose(out);
    return 0;
}
