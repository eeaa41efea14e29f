// Writes the intro's six data files into the directory given, with --preview DIR a PPM
// image of each picture as the screen shows it, with --icons DIR the program's icons, and
// with --font FILE the text mode's font.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "data_files.h"
#include "icon.h"
#include "preview.h"
#include "text_font.h"

namespace {

constexpr const char* kUsage =
    "usage: make_data [OUTPUT_DIR] [--preview DIR] [--icons DIR] [--font FILE]\n";

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    fs::path output, previews, icons, font;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--preview" && i + 1 < argc) {
            previews = argv[++i];
        } else if (arg == "--icons" && i + 1 < argc) {
            icons = argv[++i];
        } else if (arg == "--font" && i + 1 < argc) {
            font = argv[++i];
        } else if (output.empty()) {
            output = arg;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (output.empty() && previews.empty() && icons.empty() && font.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        if (!output.empty()) tovel::art::WriteDataFiles(output);
        if (!icons.empty()) tovel::art::WriteIcons(icons);
        if (!font.empty()) tovel::art::WriteTextFont(font);
        if (!previews.empty()) tovel::art::WritePreviews(previews);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_data: %s\n", e.what());
        return 1;
    }
    return 0;
}
