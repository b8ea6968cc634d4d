/*
 * Finds one track in a QuickTime movie and reads its first sample with the description that
 * applies to it. firstSample opens the file, walks moov to the matching trak and hands it to
 * readFirstSample, which gathers the media's tables and asks one small helper for each fact:
 * description, size, offset and duration. The numbers are read at fixed offsets from an atom's
 * body, where most tables start with 4 bytes of version and flags and a 4-byte entry count. A
 * missing piece gives nullopt, which ends the whole read, except where a helper has a harmless
 * default.
 */
#include "tools/transcode/TimecodeTrackReader.h"

#include "tools/transcode/QuickTimeAtoms.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace orvelo {

namespace {

// A timecode sample is 4 bytes; anything much larger is not one worth reading.
constexpr std::int64_t kLargestSample = 64 * 1024;

using Atom = QuickTimeAtom;
using MovieFile = QuickTimeAtoms;

// The 1-based sample description used by the first chunk, from the sample-to-chunk table.
std::uint32_t firstDescriptionIndex(MovieFile& movie, const Atom& stsc) {
    // Entries start at body + 8 and hold first chunk, samples per chunk and description index, 4
    // bytes each, so the first entry's index is at body + 16. An empty or unreadable table falls
    // back to description 1.
    const std::optional<std::uint64_t> count = movie.number(stsc.body + 4, 4, stsc.end);
    if (!count || *count == 0) return 1;
    return std::uint32_t(movie.number(stsc.body + 16, 4, stsc.end).value_or(1));
}

// Reads the sample description at a 1-based index. One that is not 'tmcd' still gives a result,
// with only the two types filled in, so the caller can tell another format from a damaged atom.
std::optional<TimecodeFormatDescription> description(MovieFile& movie, const Atom& stsd, std::uint32_t index,
                                                     std::uint32_t mediaType) {
    const std::optional<std::uint64_t> count = movie.number(stsd.body + 4, 4, stsd.end);
    // Index 0 is refused here because `index - 1` below would wrap round.
    if (!count || index == 0 || index > *count) return std::nullopt;
    const std::vector<Atom> entries = movie.children(stsd.body + 8, stsd.end);
    // The stored count is only a claim; the entries really found in the atom must reach the index
    // as well.
    if (index > entries.size()) return std::nullopt;
    const Atom& entry = entries[index - 1];
    TimecodeFormatDescription format;
    format.mediaType = mediaType;
    format.formatType = entry.type;
    if (entry.type != kTimecodeMediaType) return format;
    // After the reserved bytes and data reference index: reserved, flags, time scale, frame
    // duration, frames per second.
    const std::optional<std::uint64_t> flags = movie.number(entry.body + 12, 4, entry.end);
    const std::optional<std::uint64_t> timeScale = movie.number(entry.body + 16, 4, entry.end);
    const std::optional<std::uint64_t> frameDuration = movie.number(entry.body + 20, 4, entry.end);
    const std::optional<std::uint64_t> quanta = movie.number(entry.body + 24, 1, entry.end);
    if (!flags || !timeScale || !frameDuration || !quanta) return std::nullopt;
    format.flags = std::uint32_t(*flags);
    // The value is one frame's duration and the scale is the description's own, which need not
    // equal the media time scale used for the sample's duration.
    format.frameDuration = {std::int64_t(*frameDuration), std::int32_t(*timeScale)};
    format.frameQuanta = std::uint32_t(*quanta);
    return format;
}

// The first sample starts where the first chunk starts, so the first table entry is enough.
// Offsets are 4 bytes wide in 'stco' and 8 in 'co64'; the first of the two tables found decides,
// even when it is empty.
std::optional<std::int64_t> firstChunkOffset(MovieFile& movie, const Atom& stbl) {
    for (const auto& [type, width] : {std::pair{fourCharCode("stco"), 4}, std::pair{fourCharCode("co64"), 8}}) {
        const std::optional<Atom> table = movie.child(stbl, type);
        if (!table) continue;
        const std::optional<std::uint64_t> count = movie.number(table->body + 4, 4, table->end);
        if (!count || *count == 0) return std::nullopt;
        const std::optional<std::uint64_t> offset = movie.number(table->body + 8, width, table->end);
        // Checked while still unsigned, so that a huge 64-bit offset cannot turn negative in the
        // cast below.
        if (!offset || *offset > std::uint64_t(movie.size())) return std::nullopt;
        return std::int64_t(*offset);
    }
    return std::nullopt;
}

// A size other than 0 at body + 4 applies to all samples and no table follows it. With 0 there,
// the sizes are listed from body + 12 and the first one is taken. A count of 0 means an empty
// track and gives none.
std::optional<std::int64_t> firstSampleSize(MovieFile& movie, const Atom& stsz) {
    const std::optional<std::uint64_t> uniform = movie.number(stsz.body + 4, 4, stsz.end);
    const std::optional<std::uint64_t> count = movie.number(stsz.body + 8, 4, stsz.end);
    if (!uniform || !count || *count == 0) return std::nullopt;
    const std::optional<std::uint64_t> size = *uniform != 0 ? uniform : movie.number(stsz.body + 12, 4, stsz.end);
    if (!size || *size > std::uint64_t(kLargestSample)) return std::nullopt;
    return std::int64_t(*size);
}

// The first sample's duration, in the media's time scale; zero when the table is empty.
MediaTime firstDuration(MovieFile& movie, const Atom& stbl, std::int32_t timeScale) {
    // A missing or unreadable table gives a zero duration and does not fail the read. The first
    // entry is a sample count at body + 8 and the duration at body + 12.
    const std::optional<Atom> stts = movie.child(stbl, fourCharCode("stts"));
    if (!stts || movie.number(stts->body + 4, 4, stts->end).value_or(0) == 0) return {0, timeScale};
    return {std::int64_t(movie.number(stts->body + 12, 4, stts->end).value_or(0)), timeScale};
}

std::optional<std::int32_t> mediaTimeScale(MovieFile& movie, const Atom& mdhd) {
    const std::optional<std::uint64_t> version = movie.number(mdhd.body, 1, mdhd.end);
    if (!version) return std::nullopt;
    // Two times come before the scale. They are 4 bytes each in version 0, giving 4 + 4 + 4 = 12,
    // and 8 bytes each in version 1, giving 4 + 8 + 8 = 20.
    const std::optional<std::uint64_t> scale = movie.number(mdhd.body + (*version == 1 ? 20 : 12), 4, mdhd.end);
    if (!scale) return std::nullopt;
    return std::int32_t(*scale);
}

std::optional<std::uint32_t> trackIDOf(MovieFile& movie, const Atom& trak) {
    const std::optional<Atom> tkhd = movie.child(trak, fourCharCode("tkhd"));
    if (!tkhd) return std::nullopt;
    const std::optional<std::uint64_t> version = movie.number(tkhd->body, 1, tkhd->end);
    if (!version) return std::nullopt;
    // The track header begins with the same two times as the media header, so the ID is at 12 or
    // 20 by the same sum.
    const std::optional<std::uint64_t> id = movie.number(tkhd->body + (*version == 1 ? 20 : 12), 4, tkhd->end);
    if (!id) return std::nullopt;
    return std::uint32_t(*id);
}

// Collects every atom needed before using any, then resolves the description through the first
// chunk's entry. All of them must be present; only the duration may be missing.
std::optional<TimecodeSample> readFirstSample(MovieFile& movie, const Atom& trak) {
    const std::optional<Atom> mdia = movie.child(trak, fourCharCode("mdia"));
    if (!mdia) return std::nullopt;
    const std::optional<Atom> mdhd = movie.child(*mdia, fourCharCode("mdhd"));
    const std::optional<Atom> hdlr = movie.child(*mdia, fourCharCode("hdlr"));
    const std::optional<Atom> minf = movie.child(*mdia, fourCharCode("minf"));
    const std::optional<Atom> stbl = minf ? movie.child(*minf, fourCharCode("stbl")) : std::nullopt;
    if (!mdhd || !hdlr || !stbl) return std::nullopt;
    const std::optional<std::int32_t> timeScale = mediaTimeScale(movie, *mdhd);
    // The handler's subtype, at body + 8, names the kind of media the track holds.
    const std::optional<std::uint64_t> mediaType = movie.number(hdlr->body + 8, 4, hdlr->end);
    const std::optional<Atom> stsd = movie.child(*stbl, fourCharCode("stsd"));
    const std::optional<Atom> stsz = movie.child(*stbl, fourCharCode("stsz"));
    const std::optional<Atom> stsc = movie.child(*stbl, fourCharCode("stsc"));
    if (!timeScale || !mediaType || !stsd || !stsz || !stsc) return std::nullopt;

    const std::optional<TimecodeFormatDescription> format =
        description(movie, *stsd, firstDescriptionIndex(movie, *stsc), std::uint32_t(*mediaType));
    const std::optional<std::int64_t> size = firstSampleSize(movie, *stsz);
    const std::optional<std::int64_t> offset = firstChunkOffset(movie, *stbl);
    if (!format || !size || !offset) return std::nullopt;
    // Chunk offsets count from the start of the file and not from an atom, so the bound is the
    // size of the file.
    const std::optional<QByteArray> data = movie.bytes(*offset, *size, movie.size());
    if (!data) return std::nullopt;
    return TimecodeSample{*format, *data, firstDuration(movie, *stbl, *timeScale)};
}

}  // namespace

std::optional<TimecodeSample> firstSample(const QString& moviePath, std::uint32_t trackID) {
    // Atoms are walked only in a regular file: the open of a FIFO would wait for a writer.
    const int fd = ::open(QFile::encodeName(moviePath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat status {};
    // The check is made on the open descriptor and not on the path, so it is about the very file
    // that will be read.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile file;
    // On success the QFile owns the descriptor and closes it on every return below; on failure it
    // is still ours to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    MovieFile movie(file);
    // A stand-alone atom spanning the file, so that top-level atoms are looked up in the same way
    // as nested ones.
    const Atom whole{.end = movie.size()};
    const std::optional<Atom> moov = movie.child(whole, fourCharCode("moov"));
    if (!moov) return std::nullopt;
    // A track whose header cannot be read has no ID, compares unequal and is passed over. The
    // first track with the ID settles the answer, even when its sample cannot be read.
    for (const Atom& atom : movie.children(moov->body, moov->end))
        if (atom.type == fourCharCode("trak") && trackIDOf(movie, atom) == trackID) return readFirstSample(movie, atom);
    return std::nullopt;
}

}  // namespace orvelo
