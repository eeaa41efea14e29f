// The input log's text, written and read.
#include <array>
#include <charconv>
#include <cstdio>

#include "machine/input.h"

namespace pc {
namespace {

constexpr int kFractionDigits = 9;  // nanoseconds
constexpr int kHexBase = 16;

struct KindWord {
    InputKind kind;
    std::string_view word;
    bool hasScanCode;
    bool hasCharacter;
};
constexpr std::array kKindWords = {
    KindWord{InputKind::kKeyDown, "down", true, true},
    KindWord{InputKind::kModifierDown, "modifier", true, false},
    KindWord{InputKind::kBreakDown, "ctrl-break", true, false},
    KindWord{InputKind::kKeyUp, "up", true, false},
    KindWord{InputKind::kBreak, "break", false, false},
};

const KindWord& WordOf(InputKind kind) {
    for (const KindWord& word : kKindWords)
        if (word.kind == kind) return word;
    return kKindWords.front();
}

// The next field of line, split at spaces; empty at the end.
std::string_view NextField(std::string_view& line) {
    const auto start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        line = {};
        return {};
    }
    line.remove_prefix(start);
    const auto end = line.find(' ');
    const std::string_view field = line.substr(0, end);
    line = end == std::string_view::npos ? std::string_view{} : line.substr(end);
    return field;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value, int base = 10) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return ec == std::errc() && end == text.data() + text.size();
}

// SECONDS or SECONDS.FRACTION, to the nanosecond.
bool ParseTime(std::string_view text, Nanos& time) {
    const auto dot = text.find('.');
    std::int64_t seconds = 0;
    constexpr std::int64_t kLongestSeconds = 24LL * 60 * 60 * 366;
    if (!ParseNumber(text.substr(0, dot), seconds) || seconds > kLongestSeconds) return false;
    Nanos fraction = 0;
    if (dot != std::string_view::npos) {
        const std::string_view digits = text.substr(dot + 1);
        if (digits.size() > kFractionDigits || !ParseNumber(digits, fraction)) return false;
        for (std::size_t i = digits.size(); i < kFractionDigits; ++i) fraction *= 10;
    }
    time = seconds * kNanosPerSecond + fraction;
    return true;
}

bool ParseByte(std::string_view text, std::uint8_t& value) {
    return text.size() == 2 && ParseNumber(text, value, kHexBase);
}

std::string Line(const InputEvent& event) {
    const KindWord& word = WordOf(event.kind);
    char text[64];
    int length = std::snprintf(text, sizeof text, "%lld.%09lld %.*s",
                               static_cast<long long>(event.time / kNanosPerSecond),
                               static_cast<long long>(event.time % kNanosPerSecond),
                               static_cast<int>(word.word.size()), word.word.data());
    if (word.hasScanCode)
        length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length),
                                " %02x", event.scanCode);
    if (word.hasCharacter)
        length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length),
                                " %02x", event.character);
    return std::string(text, static_cast<std::size_t>(length)) + "\n";
}

// One event's line; the fault in error where it is not one.
bool ParseLine(std::string_view line, InputEvent& event, std::string& error) {
    const std::string_view time = NextField(line);
    const std::string_view kind = NextField(line);
    if (!ParseTime(time, event.time)) {
        error = "bad time '" + std::string(time) + "'";
        return false;
    }
    const KindWord* word = nullptr;
    for (const KindWord& candidate : kKindWords)
        if (candidate.word == kind) word = &candidate;
    if (!word) {
        error = "unknown input '" + std::string(kind) + "'";
        return false;
    }
    event.kind = word->kind;
    event.scanCode = 0;
    event.character = 0;
    if (word->hasScanCode) {
        const std::string_view scan = NextField(line);
        if (!ParseByte(scan, event.scanCode)) {
            error = "bad scan code '" + std::string(scan) + "'";
            return false;
        }
    }
    if (word->hasCharacter) {
        const std::string_view character = NextField(line);
        if (!ParseByte(character, event.character)) {
            error = "bad character '" + std::string(character) + "'";
            return false;
        }
    }
    if (!NextField(line).empty()) {
        error = "more than one event on a line";
        return false;
    }
    return true;
}

}  // namespace

std::string FormatInputLog(const InputLog& log) {
    std::string text = std::string(kInputLogHeader) + "\n";
    for (const InputEvent& event : log) text += Line(event);
    return text;
}

bool ParseInputLog(std::string_view text, InputLog& log, std::string& error) {
    log.clear();
    bool headerSeen = false;
    for (int number = 1; !text.empty(); ++number) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            log.clear();
            return false;
        };
        if (!headerSeen) {
            if (line != kInputLogHeader)
                return fail("not a tovel input log (it starts with '" +
                            std::string(kInputLogHeader) + "')");
            headerSeen = true;
            continue;
        }
        if (line.find_first_not_of(' ') == std::string_view::npos || line.front() == '#') continue;
        InputEvent event;
        std::string why;
        if (!ParseLine(line, event, why)) return fail(why);
        if (!log.empty() && event.time < log.back().time) return fail("the times go back");
        log.push_back(event);
    }
    if (!headerSeen) {
        error = "an empty file is not a tovel input log";
        return false;
    }
    return true;
}

}  // namespace pc
