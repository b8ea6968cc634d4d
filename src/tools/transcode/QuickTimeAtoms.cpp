/*
 * Walks a movie's atoms by their size fields. All reads go through bytes, which checks the range;
 * number builds integers on it, children steps from header to header, and child searches that
 * list. Reading moves the device's position.
 */
#include "tools/transcode/QuickTimeAtoms.h"

namespace orvelo {

std::optional<QByteArray> QuickTimeAtoms::bytes(std::int64_t at, std::int64_t count, std::int64_t limit) {
    // Subtracting avoids the overflow that at + count could reach with a damaged size.
    if (at < 0 || count < 0 || count > limit - at || !device_.seek(at)) return std::nullopt;
    QByteArray data = device_.read(count);
    if (data.size() != count) return std::nullopt;
    return data;
}

std::optional<std::uint64_t> QuickTimeAtoms::number(std::int64_t at, int width, std::int64_t limit) {
    const std::optional<QByteArray> data = bytes(at, width, limit);
    if (!data) return std::nullopt;
    std::uint64_t value = 0;
    // Most significant byte first: 00 00 02 10 gives 528. Widths above 8 would lose their leading
    // bytes.
    for (char byte : *data) value = value << 8 | std::uint8_t(byte);
    return value;
}

std::vector<QuickTimeAtom> QuickTimeAtoms::children(std::int64_t start, std::int64_t end) {
    std::vector<QuickTimeAtom> atoms;
    std::int64_t at = start;
    while (at <= end - 8) {
        const std::optional<std::uint64_t> size32 = number(at, 4, end);
        const std::optional<std::uint64_t> type = number(at + 4, 4, end);
        if (!size32 || !type) break;
        std::int64_t header = 8;
        std::uint64_t size = *size32;
        // Size 1 means a 64-bit size follows the type; size 0 means the atom runs to the end.
        if (size == 1) {
            const std::optional<std::uint64_t> size64 = number(at + 8, 8, end);
            if (!size64) break;
            header = 16;
            size = *size64;
        } else if (size == 0) {
            size = std::uint64_t(end - at);
        }
        // The size includes the header, so this also guarantees that the loop advances by at least
        // 8 bytes.
        if (size < std::uint64_t(header) || size > std::uint64_t(end - at)) break;
        atoms.push_back({std::uint32_t(*type), at, at + header, at + std::int64_t(size)});
        at += std::int64_t(size);
    }
    return atoms;
}

std::optional<QuickTimeAtom> QuickTimeAtoms::child(const QuickTimeAtom& parent, std::uint32_t type) {
    // The first match wins when a type occurs twice.
    for (const QuickTimeAtom& atom : children(parent.body, parent.end))
        if (atom.type == type) return atom;
    return std::nullopt;
}

}  // namespace orvelo
