// Writes the intro's six data files into the directory given, and with --preview DIR a
// PPM image of each picture as the screen shows it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "data_files.h"
#include "preview.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    fs::path output, previews;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--preview" && i + 1 < argc) {
            previews = argv[++i];
        } else if (output.empty()) {
            output = arg;
        } else {
            std::fprintf(stderr, "usage: make_data OUTPUT_DIR [--preview DIR]\n");
            return 2;
        }
    }
    if (output.empty()) {
        std::fprintf(stderr, "usage: make_data OUTPUT_DIR [--preview DIR]\n");
        return 2;
    }
    try {
        tovel::art::WriteDataFiles(output);
        if (!previews.empty()) tovel::art::WritePreviews(previews);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_data: %s\n", e.what());
        return 1;
    }
    return 0;
}
