// Keeps the chip writes with their times and writes the VGM file at power-off.
#include "recording/vgm_writer.h"

#include <algorithm>
#include <cstdio>

#include "machine/program_end.h"

namespace recording {
namespace {

constexpr std::size_t kHeaderBytes = 0x80;
constexpr std::size_t kOffsetEndOfFile = 0x04;
constexpr std::size_t kOffsetVersion = 0x08;
constexpr std::size_t kOffsetGd3 = 0x14;
constexpr std::size_t kOffsetTotalSamples = 0x18;
constexpr std::size_t kOffsetDataStart = 0x34;
constexpr std::size_t kOffsetYm3812Clock = 0x50;

constexpr std::uint8_t kCommandYm3812Write = 0x5A;
constexpr std::uint8_t kCommandWait = 0x61;  // then 16-bit count
constexpr std::uint8_t kCommandWaitNtscFrame = 0x62;
constexpr std::uint8_t kCommandWaitPalFrame = 0x63;
constexpr std::uint8_t kCommandShortWait = 0x70;  // + n - 1, for 1 to 16 samples
constexpr std::uint8_t kCommandEnd = 0x66;
constexpr std::int64_t kNtscFrameSamples = 735;
constexpr std::int64_t kPalFrameSamples = 882;
constexpr std::int64_t kShortWaitLimit = 16;
constexpr std::int64_t kLongestWait = 0xFFFF;

constexpr char kGd3Signature[] = "Gd3 ";
constexpr std::uint32_t kGd3Version = 0x100;
constexpr std::size_t kGd3HeaderBytes = 12;  // signature, version, length of the strings

void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void Append16(std::vector<std::uint8_t>& bytes, std::uint32_t unit) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
}

// text, each byte a Latin-1 character, as UTF-16LE with its terminating zero, as GD3
// strings are.
void AppendUtf16(std::vector<std::uint8_t>& bytes, const std::string& text) {
    for (const char c : text) Append16(bytes, static_cast<std::uint8_t>(c));
    Append16(bytes, 0);
}

// The GD3 block of tag: its signature, version, length and the eleven strings.
std::vector<std::uint8_t> Gd3Block(const VgmTag& tag) {
    std::vector<std::uint8_t> block(kGd3HeaderBytes, 0);
    std::copy(kGd3Signature, kGd3Signature + 4, block.begin());
    Put32(block, 4, kGd3Version);
    const std::string none;
    // In the order of the format: track, game and system names, each English then
    // Japanese; the author likewise; the date, who made the file, notes.
    for (const std::string* field : {&tag.title, &none, &tag.game, &none, &tag.system, &none,
                                     &tag.author, &none, &tag.date, &tag.writtenBy, &tag.notes})
        AppendUtf16(block, *field);
    Put32(block, 8, static_cast<std::uint32_t>(block.size() - kGd3HeaderBytes));
    return block;
}

}  // namespace

std::string NothingInTheClip(const std::filesystem::path& path, pc::Nanos end, pc::Nanos from) {
    const auto seconds = [](pc::Nanos t) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(t) / pc::kNanosPerSecond);
        return std::string(text);
    };
    return "nothing recorded to '" + path.string() + "': the run ended at " + seconds(end) +
           ", before --from " + seconds(from);
}

std::int64_t VgmSampleAt(pc::Nanos t) {
    return pc::CountAt(t, kVgmSampleRate);
}

std::unique_ptr<VgmWriter> VgmWriter::Create(const std::filesystem::path& path, std::string& error,
                                             pc::Nanos from, std::optional<pc::Nanos> to,
                                             files::RunOutputs* run, VgmTag tag) {
    // The temporary file is made now, so that a bad path is reported before the run.
    auto file = files::OutputFile::Create(path, error, files::Existing::kReplace, run);
    if (!file) return nullptr;
    return std::unique_ptr<VgmWriter>(
        new VgmWriter(path, std::move(file), from, to, std::move(tag)));
}

VgmWriter::VgmWriter(std::filesystem::path path, std::unique_ptr<files::OutputFile> file,
                     pc::Nanos from, std::optional<pc::Nanos> to, VgmTag tag)
    : path_(std::move(path)), file_(std::move(file)), from_(from), to_(to), tag_(std::move(tag)) {}

void VgmWriter::Start() {
    if (started_) return;
    started_ = true;
    for (std::size_t reg = 0; reg < registersBefore_.size(); ++reg)
        if (registersBefore_[reg])
            commands_.insert(commands_.end(), {kCommandYm3812Write, static_cast<std::uint8_t>(reg),
                                               *registersBefore_[reg]});
}

void VgmWriter::WaitUntil(std::int64_t sample) {
    std::int64_t wait = sample - samples_;
    while (wait > 0) {
        const std::int64_t step = std::min(wait, kLongestWait);
        if (step <= kShortWaitLimit) {
            commands_.push_back(static_cast<std::uint8_t>(kCommandShortWait + step - 1));
        } else if (step == kNtscFrameSamples) {
            commands_.push_back(kCommandWaitNtscFrame);
        } else if (step == kPalFrameSamples) {
            commands_.push_back(kCommandWaitPalFrame);
        } else {
            commands_.push_back(kCommandWait);
            commands_.push_back(static_cast<std::uint8_t>(step & 0xFF));
            commands_.push_back(static_cast<std::uint8_t>(step >> 8));
        }
        wait -= step;
    }
    samples_ = std::max(samples_, sample);
}

void VgmWriter::OnChipWrite(pc::Nanos time, std::uint8_t reg, std::uint8_t value) {
    if (finished_ || (to_ && time >= *to_)) return;
    if (time < from_) {
        registersBefore_[reg] = value;
        return;
    }
    Start();
    WaitUntil(VgmSampleAt(time) - VgmSampleAt(from_));
    commands_.insert(commands_.end(), {kCommandYm3812Write, reg, value});
}

void VgmWriter::OnPowerOff(pc::Nanos time) {
    if (!finished_ && time < from_) {
        // A clip that starts after the run's end holds nothing: no file, and a failure.
        finished_ = true;
        file_.reset();
        std::fprintf(stderr, "tovel: %s\n", NothingInTheClip(path_, time, from_).c_str());
        throw pc::ProgramEnd{pc::kExitCannotRecord, {}};
    }
    std::string error;
    if (Finish(to_ ? std::min(time, *to_) : time, error)) return;
    std::fprintf(stderr, "tovel: %s\n", error.c_str());
    throw pc::ProgramEnd{pc::kExitCannotRecord, {}};
}

bool VgmWriter::Finish(pc::Nanos end, std::string& error) {
    if (finished_) return true;
    finished_ = true;
    Start();
    WaitUntil(VgmSampleAt(std::max(end, from_)) - VgmSampleAt(from_));
    commands_.push_back(kCommandEnd);

    // The tag follows the commands.
    const std::vector<std::uint8_t> gd3 = Gd3Block(tag_);
    std::vector<std::uint8_t> header(kHeaderBytes, 0);
    header[0] = 'V';
    header[1] = 'g';
    header[2] = 'm';
    header[3] = ' ';
    Put32(header, kOffsetEndOfFile,
          static_cast<std::uint32_t>(kHeaderBytes + commands_.size() + gd3.size() -
                                     kOffsetEndOfFile));
    Put32(header, kOffsetVersion, kVgmVersion);
    Put32(header, kOffsetGd3,
          static_cast<std::uint32_t>(kHeaderBytes + commands_.size() - kOffsetGd3));
    Put32(header, kOffsetTotalSamples, static_cast<std::uint32_t>(samples_));
    Put32(header, kOffsetDataStart, static_cast<std::uint32_t>(kHeaderBytes - kOffsetDataStart));
    Put32(header, kOffsetYm3812Clock, kYm3812Clock);

    const auto file = std::move(file_);
    if (file->Write(header) && file->Write(commands_) && file->Write(gd3) && file->Commit())
        return true;
    error = file->error();
    return false;
}

}  // namespace recording
