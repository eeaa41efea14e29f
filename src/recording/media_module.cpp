// MediaWriter::Open in the program: loads FFmpeg's writer, the module tovel-media.so, on
// the first recording (platform/module_loader.h) and hands the work to it.
#include <string>

#include "media/media_writer.h"
#include "platform/module_loader.h"

#ifndef TOVEL_MEDIA_MODULE
#define TOVEL_MEDIA_MODULE "tovel-media.so"
#endif

namespace media {

std::unique_ptr<MediaWriter> MediaWriter::Open(const MediaSettings& settings, std::string& error) {
    static constexpr platform::Module kMediaModule{TOVEL_MEDIA_MODULE, "media",
                                                   kOpenMediaWriterSymbol};
    auto* open = platform::LoadEntry<OpenMediaWriterFunction>(kMediaModule, error);
    if (!open) {
        error = "cannot record to '" + settings.path.string() + "': " + error;
        return nullptr;
    }
    return std::unique_ptr<MediaWriter>(open(settings, error));
}

}  // namespace media
