// Draws the pictures and compiles the tune, and writes the six files.
#include "data_files.h"

#include <fstream>
#include <stdexcept>
#include <string>

#include "pcx_writer.h"
#include "pictures.h"
#include "tune.h"

namespace tovel::art {

// Turns a file name into bytes and bytes into a file. A name selects either the compiled tune or a
// picture that is drawn and encoded on the spot, and the directory writer sends the picture names
// and then the tune's through that same lookup. An unknown name or a failed write ends in an
// exception.
void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A stream that could not be opened is caught here as well, since it is already in a failed
    // state.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::uint8_t> DataFileBytes(std::string_view name) {
    if (name == kModuleFile) return CompileModule(Tune());
    for (const PictureFile& file : kPictureFiles)
        if (file.name == name) return EncodePcx(file.draw());
    throw std::runtime_error("no data file " + std::string(name));
}

void WriteDataFiles(const std::filesystem::path& directory) {
    std::filesystem::create_directories(directory);
    for (const PictureFile& file : kPictureFiles)
        WriteFile(directory / file.name, DataFileBytes(file.name));
    WriteFile(directory / kModuleFile, DataFileBytes(kModuleFile));
}

}  // namespace tovel::art
