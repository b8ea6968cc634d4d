#include "remote/osc/OSCDecode.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string_view>

namespace {

using Bytes = std::span<const std::byte>;

constexpr std::byte kNul{0};
constexpr std::byte kHash{'#'};
constexpr std::string_view kBundleTag = "#bundle";
// The bundle tag's padded string and the 8-byte time tag come before the first element.
constexpr std::size_t kFirstElementOffset = 16;

// Bytes left from `position`; zero once a position has run past the end.
std::size_t remainingFrom(Bytes bytes, std::size_t position) {
    return position < bytes.size() ? bytes.size() - position : 0;
}

// A string's length plus its NUL, rounded up to 4: the distance to what follows it.
std::size_t paddedLength(std::size_t textLength) { return (textLength + 4) & ~std::size_t{3}; }

template <typename Unsigned>
Unsigned readBigEndian(Bytes bytes, std::size_t position) {
    Unsigned value = 0;
    for (std::size_t i = 0; i < sizeof(Unsigned); ++i) {
        value = static_cast<Unsigned>((value << 8) | std::to_integer<Unsigned>(bytes[position + i]));
    }
    return value;
}

// The bytes up to the next NUL at or after `position`, with the position moved past the NUL
// and its padding; none when no NUL follows before the end.
std::optional<std::string_view> readRawString(Bytes bytes, std::size_t& position) {
    if (position >= bytes.size()) {
        return std::nullopt;
    }
    const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(position);
    const auto nul = std::find(begin, bytes.end(), kNul);
    if (nul == bytes.end()) {
        return std::nullopt;
    }
    const auto length = static_cast<std::size_t>(nul - begin);
    position += paddedLength(length);
    return std::string_view(reinterpret_cast<const char*>(&*begin), length);
}

// As readRawString, read as UTF-8: an invalid sequence becomes U+FFFD rather than failing.
std::optional<QString> readString(Bytes bytes, std::size_t& position) {
    const std::optional<std::string_view> raw = readRawString(bytes, position);
    if (!raw) {
        return std::nullopt;
    }
    return QString::fromUtf8(raw->data(), static_cast<qsizetype>(raw->size()));
}

// Reads the argument of one tag; false drops the message.
bool readArgument(char tag, Bytes bytes, std::size_t& position, std::vector<OSCArg>& args) {
    const std::size_t remaining = remainingFrom(bytes, position);
    switch (tag) {
    case 'i':
    case 'f':
        if (remaining < 4) {
            return false;
        }
        if (tag == 'i') {
            args.emplace_back(static_cast<std::int32_t>(readBigEndian<std::uint32_t>(bytes, position)));
        } else {
            args.emplace_back(std::bit_cast<float>(readBigEndian<std::uint32_t>(bytes, position)));
        }
        position += 4;
        return true;
    case 'd':
    case 'h':
        if (remaining < 8) {
            return false;
        }
        if (tag == 'd') {
            args.emplace_back(std::bit_cast<double>(readBigEndian<std::uint64_t>(bytes, position)));
        } else {
            args.emplace_back(static_cast<std::int64_t>(readBigEndian<std::uint64_t>(bytes, position)));
        }
        position += 8;
        return true;
    case 's':
    case 'S': {
        std::optional<QString> text = readString(bytes, position);
        if (!text) {
            return false;
        }
        args.emplace_back(std::move(*text));
        return true;
    }
    case 'T':
    case 'F': args.emplace_back(tag == 'T'); return true;
    case 'N': args.emplace_back(OSCArg::Null{}); return true;
    case 'I': args.emplace_back(OSCArg::Impulse{}); return true;
    case 'b': {
        if (remaining < 4) {
            return false;
        }
        const auto size = static_cast<std::int32_t>(readBigEndian<std::uint32_t>(bytes, position));
        // In 64 bits the size and its padding cannot wrap, whatever the size field says.
        if (size < 0 || static_cast<std::uint64_t>(size) > remaining - 4) {
            return false;
        }
        position += 4 + ((static_cast<std::uint64_t>(size) + 3) & ~std::uint64_t{3});
        return true;
    }
    default: return false;
    }
}

void bundleAtDepth(Bytes bytes, int depth, std::vector<OSCMessage>& out);

// One bundle element, by its first byte a nested bundle or a message.
void decodeElement(Bytes content, int depth, std::vector<OSCMessage>& out) {
    if (depth > OSCDecode::kMaxBundleDepth) {
        return;
    }
    if (content.front() == kHash) {
        bundleAtDepth(content, depth, out);
        return;
    }
    std::size_t position = 0;
    if (std::optional<OSCMessage> decoded = OSCDecode::message(content, position)) {
        out.push_back(std::move(*decoded));
    }
}

bool hasBundleTag(Bytes bytes) {
    std::size_t position = 0;
    return readRawString(bytes, position) == kBundleTag;
}

// Appends the messages of the bundle whose elements stand at `depth`.
void bundleAtDepth(Bytes bytes, int depth, std::vector<OSCMessage>& out) {
    if (!hasBundleTag(bytes)) {
        return;
    }
    std::size_t position = kFirstElementOffset;
    while (remainingFrom(bytes, position) >= 4) {
        const auto size = static_cast<std::int32_t>(readBigEndian<std::uint32_t>(bytes, position));
        position += 4;
        // The first bad size ends the bundle; what came before it stays.
        if (size < 1 || static_cast<std::size_t>(size) > remainingFrom(bytes, position)) {
            break;
        }
        decodeElement(bytes.subspan(position, static_cast<std::size_t>(size)), depth + 1, out);
        position += static_cast<std::size_t>(size);
    }
}

}  // namespace

namespace OSCDecode {

std::vector<OSCMessage> packet(std::span<const std::byte> bytes) {
    if (bytes.empty()) {
        return {};
    }
    if (bytes.front() == kHash) {
        return bundle(bytes);
    }
    std::size_t position = 0;
    std::optional<OSCMessage> single = message(bytes, position);
    if (!single) {
        return {};
    }
    std::vector<OSCMessage> messages;
    messages.push_back(std::move(*single));
    return messages;
}

std::vector<OSCMessage> bundle(std::span<const std::byte> bytes) {
    std::vector<OSCMessage> messages;
    // An element takes at least eight bytes; room for that many keeps a packed datagram from
    // growing the list again and again, and stays proportional to the datagram.
    messages.reserve(bytes.size() / 8);
    bundleAtDepth(bytes, 0, messages);
    return messages;
}

std::optional<OSCMessage> message(std::span<const std::byte> bytes, std::size_t& position) {
    std::optional<QString> address = readString(bytes, position);
    if (!address || !address->startsWith(u'/')) {
        return std::nullopt;
    }
    OSCMessage decoded{std::move(*address), {}};
    const std::optional<std::string_view> tags = readRawString(bytes, position);
    if (!tags || !tags->starts_with(',')) {
        return decoded;
    }
    decoded.args.reserve(tags->size() - 1);
    for (const char tag : tags->substr(1)) {
        // A byte outside ASCII is no tag this decoder knows, like any other unknown tag.
        if (!readArgument(tag, bytes, position, decoded.args)) {
            return std::nullopt;
        }
    }
    return decoded;
}

}  // namespace OSCDecode
