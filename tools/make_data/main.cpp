// Writes the intro's six data files into the directory given, with --preview DIR a PPM
// image of each picture as the screen shows it, and with --icons DIR the program's icons.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "data_files.h"
#include "icon.h"
#include "preview.h"

namespace {

constexpr const char* kUsage = "usage: make_data [OUTPUT_DIR] [--preview DIR] [--icons DIR]\n";

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    fs::path output, previews, icons;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--preview" && i + 1 < argc) {
            previews = argv[++i];
        } else if (arg == "--icons" && i + 1 < argc) {
            icons = argv[++i];
        } else if (output.empty()) {
            output = arg;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (output.empty() && previews.empty() && icons.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        if (!output.empty()) tovel::art::WriteDataFiles(output);
        if (!icons.empty()) tovel::art::WriteIcons(icons);
        if (!previews.empty()) tovel::art::WritePreviews(previews);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_data: %s\n", e.what());
        return 1;
    }
    return 0;
}
