#pragma once

// Big-endian fields and atoms of a QuickTime movie, read where they stand in a file or a
// buffer. Every read is checked against the end of the atom that holds it, so a damaged size
// leads nowhere outside it.

#include <QByteArray>
#include <QIODevice>

#include <cstdint>
#include <optional>
#include <vector>

namespace orvelo {

struct QuickTimeAtom {
    std::uint32_t type = 0;
    std::int64_t start = 0;  // the first byte of its header
    std::int64_t body = 0;   // the first byte after the header
    std::int64_t end = 0;
};

class QuickTimeAtoms {
public:
    // Reads `device`, which is open for reading and stays the caller's.
    explicit QuickTimeAtoms(QIODevice& device) : device_(device) {}

    std::int64_t size() const { return device_.size(); }

    std::optional<QByteArray> bytes(std::int64_t at, std::int64_t count, std::int64_t limit);
    std::optional<std::uint64_t> number(std::int64_t at, int width, std::int64_t limit);

    // The atoms inside [start, end), up to the first damaged header.
    std::vector<QuickTimeAtom> children(std::int64_t start, std::int64_t end);
    std::optional<QuickTimeAtom> child(const QuickTimeAtom& parent, std::uint32_t type);

private:
    QIODevice& device_;
};

}  // namespace orvelo
