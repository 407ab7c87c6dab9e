// Writes the header that carries the built-in byte sum of the shipped project script:
// the sum of its bytes, minus one, modulo 2^32.
#include <cstdint>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: scriptsum <script.xml> <header.h>\n");
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (!in) {
        std::fprintf(stderr, "scriptsum: cannot open %s\n", argv[1]);
        return 1;
    }
    uint32_t sum = 0;
    int c;
    do {
        c = std::fgetc(in);
        sum += uint32_t(c);  // the end-of-file -1 counts too
    } while (c != EOF);
    std::fclose(in);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::fprintf(stderr, "scriptsum: cannot write %s\n", argv[2]);
        return 1;
    }
    std::fprintf(out, "// Made by scriptsum from the shipped script; do not edit.\n#pragma once\n"
                      "#define SHIPPED_SCRIPT_SUM 0x%08Xu\n", unsigned(sum));
    std::fclose(out);
    return 0;
}
