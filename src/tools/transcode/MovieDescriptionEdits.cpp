#include "tools/transcode/MovieDescriptionEdits.h"

#include "tools/transcode/QuickTimeAtoms.h"
#include "tools/transcode/TimecodeSample.h"

#include <QBuffer>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace orvelo {

namespace {

// The platform's discrete-in-order layout tag; the channel count goes in its low 16 bits.
constexpr std::uint32_t kDiscreteInOrderLayout = 147u << 16;
// A movie description this large is damaged, not a conversion's.
constexpr std::int64_t kLargestDescription = std::int64_t(512) << 20;

using Path = std::vector<QuickTimeAtom>;

void putNumber(QByteArray& bytes, std::int64_t at, std::uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i, value >>= 8) bytes[qsizetype(at + i)] = char(value & 0xff);
}

// A channel layout atom: version and flags, the tag, no bitmap, no channel descriptions.
QByteArray discreteLayoutAtom(int channels) {
    QByteArray atom(24, '\0');
    putNumber(atom, 0, std::uint64_t(atom.size()), 4);
    putNumber(atom, 4, fourCharCode("chan"), 4);
    putNumber(atom, 12, kDiscreteInOrderLayout | std::uint32_t(channels & 0xffff), 4);
    return atom;
}

// Where a sound description's child atoms begin, after the fixed fields of its version.
std::optional<std::int64_t> soundChildrenStart(QuickTimeAtoms& atoms, const QuickTimeAtom& entry) {
    const std::optional<std::uint64_t> version = atoms.number(entry.body + 8, 2, entry.end);
    if (!version || *version > 2) return std::nullopt;
    static constexpr std::int64_t kFixedFields[] = {28, 44, 64};
    return entry.body + kFixedFields[*version];
}

// The sample descriptions of each track in the movie atom, with the atoms that hold them.
struct TrackDescription {
    std::uint32_t handler = 0;
    Path path;  // moov, trak, mdia, minf, stbl, stsd, the first description
};

std::vector<TrackDescription> trackDescriptions(QuickTimeAtoms& atoms, const QuickTimeAtom& moov) {
    std::vector<TrackDescription> tracks;
    for (const QuickTimeAtom& trak : atoms.children(moov.body, moov.end)) {
        if (trak.type != fourCharCode("trak")) continue;
        Path path{moov, trak};
        for (const std::uint32_t type :
             {fourCharCode("mdia"), fourCharCode("minf"), fourCharCode("stbl"), fourCharCode("stsd")}) {
            const std::optional<QuickTimeAtom> next = atoms.child(path.back(), type);
            if (!next) break;
            path.push_back(*next);
        }
        if (path.size() != 6) continue;
        const std::optional<QuickTimeAtom> hdlr = atoms.child(path[2], fourCharCode("hdlr"));
        const std::optional<std::uint64_t> handler = hdlr ? atoms.number(hdlr->body + 8, 4, hdlr->end) : std::nullopt;
        const std::vector<QuickTimeAtom> entries = atoms.children(path.back().body + 8, path.back().end);
        if (!handler || entries.empty()) continue;
        path.push_back(entries.front());
        tracks.push_back({std::uint32_t(*handler), std::move(path)});
    }
    return tracks;
}

// Inserts `atom` at the end of the last atom of `path`, growing it and every atom holding it.
void appendAtom(QByteArray& movie, const Path& path, const QByteArray& atom) {
    movie.insert(qsizetype(path.back().end), atom);
    for (const QuickTimeAtom& holder : path) {
        const bool wide = holder.body - holder.start == 16;
        const std::int64_t at = holder.start + (wide ? 8 : 0);
        putNumber(movie, at, std::uint64_t(holder.end - holder.start + atom.size()), wide ? 8 : 4);
    }
}

QString finalizeFailure() {
    return QStringLiteral("finalize failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
}

bool writeAll(int fd, const char* data, std::int64_t size, std::int64_t at) {
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size_t(size), at);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= written;
        at += written;
    }
    return true;
}

}  // namespace

std::optional<QString> applyMovieDescriptionEdits(int fd, const MovieDescriptionEdits& edits) {
    if (edits.empty()) return std::nullopt;
    const QString unreadable = QStringLiteral("finalize failed: the written movie could not be read back");
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) return unreadable;
    QuickTimeAtoms fileAtoms(file);
    const std::optional<QuickTimeAtom> moovInFile = fileAtoms.child({.end = fileAtoms.size()}, fourCharCode("moov"));
    if (!moovInFile || moovInFile->end - moovInFile->start > kLargestDescription) return unreadable;
    const std::optional<QByteArray> read =
        fileAtoms.bytes(moovInFile->start, moovInFile->end - moovInFile->start, moovInFile->end);
    if (!read) return unreadable;

    QByteArray movie = *read;
    {
        QBuffer buffer(&movie);
        buffer.open(QIODevice::ReadOnly);
        QuickTimeAtoms atoms(buffer);
        const std::optional<QuickTimeAtom> moov = atoms.child({.end = atoms.size()}, fourCharCode("moov"));
        if (!moov) return unreadable;
        const std::vector<TrackDescription> tracks = trackDescriptions(atoms, *moov);
        // The flags first: they stand at a fixed place that a later insertion may move.
        for (const TrackDescription& track : tracks) {
            const QuickTimeAtom& entry = track.path.back();
            if (edits.timecodeFlags && entry.type == kTimecodeMediaType && entry.body + 16 <= entry.end)
                putNumber(movie, entry.body + 12, *edits.timecodeFlags, 4);
        }
        // A conversion writes one sound track: the first is the one described.
        const auto sound = std::find_if(tracks.begin(), tracks.end(), [](const TrackDescription& track) {
            return track.handler == fourCharCode("soun");
        });
        if (edits.discreteSoundChannels && sound != tracks.end()) {
            const QuickTimeAtom& entry = sound->path.back();
            const std::optional<std::int64_t> childrenStart = soundChildrenStart(atoms, entry);
            if (childrenStart && !atoms.child({.body = *childrenStart, .end = entry.end}, fourCharCode("chan")))
                appendAtom(movie, sound->path, discreteLayoutAtom(*edits.discreteSoundChannels));
        }
    }

    // A description at the end of the file is rewritten where it stands; one elsewhere is
    // blanked to free space and written again at the end, so no media data moves.
    std::int64_t writeAt = moovInFile->start;
    if (moovInFile->end != fileAtoms.size()) {
        if (!writeAll(fd, "free", 4, moovInFile->start + 4)) return finalizeFailure();
        writeAt = fileAtoms.size();
    }
    if (!writeAll(fd, movie.constData(), movie.size(), writeAt)) return finalizeFailure();
    return std::nullopt;
}

}  // namespace orvelo
