// The calls into page.js (EM_JS) that hand it frames, text and sound and ask what it has played.
#include "hosts/web/page.h"

#include <emscripten.h>

// The page object is given to the module at its creation (page.js, createTovel).
// clang-format off
EM_JS(double, PageHeardNanos, (), {
    return Module.page.heardNanos();
});
EM_JS(void, PageConsoleWrite, (double time, const char* text, int length), {
    Module.page.consoleWrite(time, HEAPU8.slice(text, text + length));
});
EM_JS(void, PageConsoleClear, (double time), {
    Module.page.consoleClear(time);
});
EM_JS(void, PageVideoMode, (double time, int mode), {
    Module.page.videoMode(time, mode);
});
EM_JS(void, PageFrame, (double time, double number, const std::uint8_t* rgba, int length,
                       int left, int top, int width, int height), {
    Module.page.frame(time, number, HEAPU8.subarray(rgba, rgba + length),
                      {left, top, width, height});
});
EM_JS(void, PageFinalLook, (double number, const std::uint8_t* rgba, int length), {
    Module.page.finalLook(number, HEAPU8.subarray(rgba, rgba + length));
});
EM_JS(void, PageSound, (double firstPair, const std::int16_t* samples, int count), {
    Module.page.sound(firstPair, HEAP16.slice(samples >> 1, (samples >> 1) + count));
});
EM_JS(void, PageEnded, (int code, const char* message, int length), {
    Module.page.ended(code, UTF8ToString(message, length));
});
EM_JS(void, PageScene, (double time, const char* name, int length), {
    Module.page.scene(time, UTF8ToString(name, length));
});
EM_JS(void, PageSeeking, (double moment), {
    Module.page.seeking(moment);
});
EM_JS(void, PageArrived, (double moment), {
    Module.page.arrived(moment);
});
// clang-format on

namespace hosts::page {

// Machine times and frame numbers stay far below 2^53 and pass through a double exactly.
pc::Nanos HeardTime() {
    return static_cast<pc::Nanos>(PageHeardNanos());
}

void ConsoleWrite(pc::Nanos time, std::string_view text) {
    PageConsoleWrite(static_cast<double>(time), text.data(), static_cast<int>(text.size()));
}

void ConsoleClear(pc::Nanos time) {
    PageConsoleClear(static_cast<double>(time));
}

void VideoMode(pc::Nanos time, std::uint8_t mode) {
    PageVideoMode(static_cast<double>(time), mode);
}

void Frame(pc::Nanos time, std::int64_t number, std::span<const std::uint8_t> rgba,
           const Changed& changed) {
    PageFrame(static_cast<double>(time), static_cast<double>(number), rgba.data(),
              static_cast<int>(rgba.size()), changed.left, changed.top, changed.width,
              changed.height);
}

void FinalLook(std::int64_t number, std::span<const std::uint8_t> rgba) {
    PageFinalLook(static_cast<double>(number), rgba.data(), static_cast<int>(rgba.size()));
}

void Sound(std::int64_t firstPair, std::span<const std::int16_t> samples) {
    PageSound(static_cast<double>(firstPair), samples.data(), static_cast<int>(samples.size()));
}

void Scene(pc::Nanos time, std::string_view name) {
    PageScene(static_cast<double>(time), name.data(), static_cast<int>(name.size()));
}

void Seeking(pc::Nanos moment) {
    PageSeeking(static_cast<double>(moment));
}

void Arrived(pc::Nanos moment) {
    PageArrived(static_cast<double>(moment));
}

void Ended(int code, std::string_view message) {
    PageEnded(code, message.data(), static_cast<int>(message.size()));
}

}  // namespace hosts::page
