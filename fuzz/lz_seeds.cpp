// Writes seeds for the LZ fuzz target: each input file compressed with the
// build's encoder, so that the corpus starts from real images.
//
//     lz_seeds OUTPUT_DIR FILE...
//
// Built by fuzz/build.sh beside the targets.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "services/bytes/lz.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: lz_seeds OUTPUT_DIR FILE...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "lz_seeds: cannot read %s\n", argv[i]);
            return 1;
        }
        std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        std::vector<unsigned char> image;
        if (!zep::lz::compress(data.data(), data.size(), image)) {
            std::fprintf(stderr, "lz_seeds: cannot compress %s\n", argv[i]);
            return 1;
        }
        std::string name = std::string(argv[1]) + "/seed-" + std::to_string(i - 2);
        std::ofstream out(name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()),
                  static_cast<std::streamsize>(image.size()));
        if (!out) return 1;
    }
    return 0;
}
