#include "engine/media/MovTimecodeReader.h"

#include <array>
#include <chrono>
#include <functional>
#include <optional>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

#include "engine/base/FourCC.h"
#include "engine/media/MediaSource.h"
#include "mediaio/MediaIo.h"

namespace orvelo::engine {

namespace {

struct Box {
    uint32_t type = 0;
    uint64_t payloadStart = 0;
    uint64_t end = 0;
};

// Big-endian reads that fail instead of running past the end of the data.
class ByteSource {
public:
    // Reads `count` bytes at `offset` into `out`; false when they cannot all be read.
    using ReadAt = std::function<bool(uint64_t offset, uint8_t* out, uint64_t count)>;

    ByteSource(uint64_t length, ReadAt readAt) : length_(length), readAt_(std::move(readAt)) {}

    uint64_t length() const { return length_; }

    bool read(uint64_t offset, uint8_t* out, uint64_t count) {
        if (offset > length_ || count > length_ - offset) return false;
        return readAt_(offset, out, count);
    }

    std::optional<uint64_t> bigEndian(uint64_t offset, int bytes) {
        std::array<uint8_t, 8> buffer{};
        if (!read(offset, buffer.data(), uint64_t(bytes))) return std::nullopt;
        uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) value = (value << 8) | buffer[size_t(i)];
        return value;
    }

private:
    uint64_t length_ = 0;
    ReadAt readAt_;
};

// A box header at `offset` inside a parent ending at `parentEnd`. A 32-bit size of 0
// runs to the parent's end only where `zeroRunsToEnd` (the top level); everywhere
// else a zero size, a header that cannot be read or a size smaller than its own
// header ends the walk, so a damaged file can never make the walk loop.
std::optional<Box> readBox(ByteSource& source, uint64_t offset, uint64_t parentEnd, bool zeroRunsToEnd) {
    const auto size32 = source.bigEndian(offset, 4);
    const auto type = source.bigEndian(offset + 4, 4);
    if (!size32 || !type) return std::nullopt;
    uint64_t size = *size32;
    uint64_t header = 8;
    if (size == 1) {
        const auto size64 = source.bigEndian(offset + 8, 8);
        if (!size64) return std::nullopt;
        size = *size64;
        header = 16;
        if (size == 0) return std::nullopt;
    } else if (size == 0) {
        if (!zeroRunsToEnd) return std::nullopt;
        size = parentEnd - offset;
    }
    if (size < header) return std::nullopt;
    // A box cut short by a truncated file keeps what is there; reads past it fail.
    const uint64_t end = size > parentEnd - offset ? parentEnd : offset + size;
    if (end < offset + header) return std::nullopt;
    return Box{uint32_t(*type), offset + header, end};
}

std::optional<Box> findChild(ByteSource& source, const Box& parent, uint32_t type) {
    uint64_t offset = parent.payloadStart;
    while (offset < parent.end) {
        const auto child = readBox(source, offset, parent.end, false);
        if (!child) return std::nullopt;
        if (child->type == type) return child;
        offset = child->end;
    }
    return std::nullopt;
}

std::optional<Box> findTopLevelMoov(ByteSource& source) {
    uint64_t offset = 0;
    while (offset < source.length()) {
        const auto box = readBox(source, offset, source.length(), true);
        if (!box) return std::nullopt;
        if (box->type == fourCC("moov")) return box;
        offset = box->end;
    }
    return std::nullopt;
}

bool isTimecodeTrack(ByteSource& source, const Box& trak) {
    const auto mdia = findChild(source, trak, fourCC("mdia"));
    if (!mdia) return false;
    const auto hdlr = findChild(source, *mdia, fourCC("hdlr"));
    if (!hdlr || hdlr->payloadStart + 12 > hdlr->end) return false;
    // version+flags (4 bytes) and component type (4 bytes) precede the subtype.
    return source.bigEndian(hdlr->payloadStart + 8, 4) == uint64_t(fourCC("tmcd"));
}

uint64_t firstChunkOffset(ByteSource& source, const Box& stbl) {
    if (const auto stco = findChild(source, stbl, fourCC("stco"))) {
        const auto count = source.bigEndian(stco->payloadStart + 4, 4);
        if (!count || *count == 0) return 0;
        return source.bigEndian(stco->payloadStart + 8, 4).value_or(0);
    }
    if (const auto co64 = findChild(source, stbl, fourCC("co64"))) {
        const auto count = source.bigEndian(co64->payloadStart + 4, 4);
        if (!count || *count == 0) return 0;
        return source.bigEndian(co64->payloadStart + 8, 8).value_or(0);
    }
    return 0;
}

uint64_t firstSampleSize(ByteSource& source, const Box& stbl) {
    const auto stsz = findChild(source, stbl, fourCC("stsz"));
    if (!stsz) return 4;
    const auto size = source.bigEndian(stsz->payloadStart + 4, 4);
    if (!size) return 0;
    if (*size != 0) return *size;
    // A zero common size means a table of sizes follows the sample count.
    return source.bigEndian(stsz->payloadStart + 12, 4).value_or(0);
}

int64_t startFrameOfTimecodeTrack(ByteSource& source, const Box& trak) {
    const auto mdia = findChild(source, trak, fourCC("mdia"));
    const auto minf = mdia ? findChild(source, *mdia, fourCC("minf")) : std::nullopt;
    const auto stbl = minf ? findChild(source, *minf, fourCC("stbl")) : std::nullopt;
    if (!stbl) return 0;
    const uint64_t offset = firstChunkOffset(source, *stbl);
    if (offset == 0) return 0;
    const uint64_t size = firstSampleSize(source, *stbl);
    if (size < 4 || size > 8) return 0;
    std::array<uint8_t, 8> sample{};
    if (!source.read(offset, sample.data(), size)) return 0;
    const int valueBytes = size == 8 ? 8 : 4;
    uint64_t value = 0;
    for (int i = 0; i < valueBytes; ++i) value = (value << 8) | sample[size_t(i)];
    return int64_t(value);
}

int64_t startFrameFrom(ByteSource& source) {
    const auto moov = findTopLevelMoov(source);
    if (!moov) return 0;
    uint64_t offset = moov->payloadStart;
    while (offset < moov->end) {
        const auto child = readBox(source, offset, moov->end, false);
        if (!child) return 0;
        if (child->type == fourCC("trak") && isTimecodeTrack(source, *child))
            return startFrameOfTimecodeTrack(source, *child);
        offset = child->end;
    }
    return 0;
}

}  // namespace

int64_t readMovTimecodeStartFrame(std::istream& bytes) {
    bytes.seekg(0, std::ios::end);
    const auto end = bytes.tellg();
    ByteSource source(end < 0 ? 0 : uint64_t(end), [&bytes](uint64_t offset, uint8_t* out, uint64_t count) {
        bytes.clear();
        bytes.seekg(std::streamoff(offset));
        bytes.read(reinterpret_cast<char*>(out), std::streamsize(count));
        return uint64_t(bytes.gcount()) == count;
    });
    return startFrameFrom(source);
}

int64_t readMovTimecodeStartFrame(const std::string& path) {
    // The whole walk shares one read's time limit: a file that stops answering costs no more.
    const auto deadline = std::chrono::steady_clock::now() + mediaReadTimeLimit();
    int opened = 0;
    const auto io = MediaIo::open(
        path,
        [deadline](std::chrono::steady_clock::time_point) {
            return std::chrono::steady_clock::now() > deadline ? AVERROR(ETIMEDOUT) : 0;
        },
        opened);
    if (!io) return 0;
    AVIOContext* context = io->context();
    // A pipe or socket has no size and cannot be walked: it has no start frame to give.
    const int64_t size = avio_size(context);
    if (size <= 0) return 0;
    ByteSource source(uint64_t(size), [context](uint64_t offset, uint8_t* out, uint64_t count) {
        return avio_seek(context, int64_t(offset), SEEK_SET) >= 0 && avio_read(context, out, int(count)) == int(count);
    });
    return startFrameFrom(source);
}

}  // namespace orvelo::engine
