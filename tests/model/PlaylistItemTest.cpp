/*
 * Checks how a playlist row is built from a file, a folder name or a web page, and what it derives
 * from trim points, colour text, link flag and address. One fixture replaces the metadata reader
 * with a probe that numbers its answers, so a test can tell whether a file was read. The other
 * uses real temporary files while a hand-driven clock ages the cached availability answers. Rows
 * and the sweep share those answers by path, so these tests depend on the order of checks, file
 * changes and clock steps.
 */
#include "model/PlaylistItem.h"

#include "ManualTime.h"
#include "PlaylistRows.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <vector>

namespace orvelo {
namespace {

using namespace std::chrono_literals;

// Anchored at both ends and upper case only, so a token with braces or lower-case digits, as
// QUuid::toString() writes by default, does not match.
const QRegularExpression kUpperUuid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));

// Rows built here without given metadata get it from the fake probe unless they are stills. An
// empty probedPaths therefore shows that the probe was not consulted.
class PlaylistItemFiles : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // The lambda writes to this fixture through the captured pointer, so the probe must not
        // stay installed after the test ends.
        setMetadataProbe([this](const QString& path) {
            probedPaths.append(path);
            VideoFileInfo info;
            info.filename = path.section(u'/', -1);
            info.frameRate = 25;
            info.totalFrames = 50;
            // The path is appended before the size is read, so the first reading is "reading-1"
            // and a second one would be "reading-2".
            info.fileInfoVersion = QStringLiteral("reading-%1").arg(probedPaths.size());
            return info;
        });
    }
    // Replaces the probe with an empty function before the fixture is destroyed. Otherwise a row
    // built in a later test could call a lambda whose fixture is gone.
    void TearDown() override { setMetadataProbe({}); }

    // The format is passed explicitly, so the content is PNG whatever extension the name carries
    // or how it is cased.
    QString writeImage(const QString& name, QSize size) const {
        const QString path = folder.filePath(name);
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    QTemporaryDir folder;
    QStringList probedPaths;
};

// Only the last extension is cut from the display name: "Intro.final.MOV" becomes "Intro.final",
// while filename keeps the whole text. The single entry in probedPaths shows that construction
// reads the file exactly once, and the row's own fileInfoVersion repeats the token of that
// reading.
TEST_F(PlaylistItemFiles, MovieRowNamesItselfAfterTheFileAndTakesTheProbesReading) {
    const QString path = folder.filePath(QStringLiteral("Intro.final.MOV"));
    const PlaylistItem row(QUrl::fromLocalFile(path));
    EXPECT_EQ(row.filename, QStringLiteral("Intro.final.MOV"));
    EXPECT_EQ(row.displayName, QStringLiteral("Intro.final"));
    EXPECT_EQ(probedPaths, QStringList{path});
    EXPECT_EQ(row.fileInfo.totalFrames, 50);
    EXPECT_EQ(row.fileInfoVersion, QStringLiteral("reading-1"));
    EXPECT_FALSE(row.isStillItem());
    EXPECT_FALSE(row.isAudioItem());
    EXPECT_EQ(row.kind, PlaylistItemKind::clip);
}

// Passing metadata to the constructor bypasses the probe, even for a movie path that would
// otherwise be read. The file is never created, so nothing here can come from disk.
TEST_F(PlaylistItemFiles, GivenMetadataIsUsedUnchangedWithoutProbing) {
    VideoFileInfo info;
    info.format = QStringLiteral("ProRes");
    info.fileInfoVersion = QStringLiteral("given");
    const PlaylistItem row(QUrl::fromLocalFile(folder.filePath(QStringLiteral("clip.mov"))), info);
    EXPECT_TRUE(probedPaths.isEmpty());
    EXPECT_EQ(row.fileInfo, info);
    EXPECT_EQ(row.fileInfoVersion, QStringLiteral("given"));
}

// Stills skip the probe and take their size from the image itself. The upper-case extension must
// still be recognised, or the row would go to the probe and come back with 50 frames.
TEST_F(PlaylistItemFiles, StillRowReadsThePixelSizeWhateverTheExtensionCase) {
    const QString path = writeImage(QStringLiteral("logo.PNG"), QSize(64, 36));
    const PlaylistItem row(QUrl::fromLocalFile(path));
    EXPECT_TRUE(probedPaths.isEmpty());
    EXPECT_TRUE(row.isStillItem());
    const VideoFileInfo& info = row.fileInfo;
    EXPECT_EQ(info.filename, QStringLiteral("logo.PNG"));
    EXPECT_EQ(info.format, QStringLiteral("Still PNG"));
    EXPECT_EQ(info.containerFormat, QStringLiteral("PNG"));
    EXPECT_EQ(info.pixelFormat, QStringLiteral("RGB"));
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 36);
    // The ten seconds are a fixed showing time and do not follow from the other values: one frame
    // at 1 fps would give one second.
    EXPECT_EQ(info.duration, 10.0);
    EXPECT_EQ(info.frameRate, 1.0);
    EXPECT_EQ(info.totalFrames, 1);
    EXPECT_FALSE(info.hasAudio);
    EXPECT_TRUE(kUpperUuid.match(info.fileInfoVersion).hasMatch());
    EXPECT_EQ(row.fileInfoVersion, info.fileInfoVersion);
    // Each reading is a new token.
    EXPECT_NE(PlaylistItem(QUrl::fromLocalFile(path)).fileInfoVersion, row.fileInfoVersion);
}

// Covers two failures, a file that exists but cannot be decoded and a path with no file. Both
// still return a complete record with one frame, so callers must be ready for a width and height
// of 0.
TEST_F(PlaylistItemFiles, UnreadableOrMissingStillGetsZeroSize) {
    const QString broken = folder.filePath(QStringLiteral("broken.jpg"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    for (const QString& path : {broken, folder.filePath(QStringLiteral("missing.tiff"))}) {
        const VideoFileInfo info = PlaylistItem::makeStillFileInfo(QUrl::fromLocalFile(path));
        EXPECT_EQ(info.width, 0);
        EXPECT_EQ(info.height, 0);
        EXPECT_EQ(info.totalFrames, 1);
    }
}

// Both folders share a name, so the differing urls show that the placeholder is made per row and
// not from the name.
TEST(PlaylistItemRows, FolderRowsGetTheirOwnPlaceholderAndFolderMetadata) {
    const PlaylistItem first = PlaylistItem::folderNamed(QStringLiteral("Act 1"));
    const PlaylistItem second = PlaylistItem::folderNamed(QStringLiteral("Act 1"));
    EXPECT_NE(first.url, second.url);
    EXPECT_TRUE(first.url.toLocalFile().startsWith(QStringLiteral("/ORVELO-Folder/")));
    // Compared without regard to case because toString() gives lower-case digits, while a
    // placeholder might hold the same id in upper case.
    EXPECT_FALSE(first.url.toLocalFile().contains(first.id.toString(QUuid::WithoutBraces), Qt::CaseInsensitive));
    EXPECT_EQ(first.kind, PlaylistItemKind::folder);
    EXPECT_EQ(first.filename, QStringLiteral("Act 1"));
    EXPECT_EQ(first.displayName, QStringLiteral("Act 1"));
    EXPECT_EQ(first.fileInfo.format, QStringLiteral("Folder"));
    EXPECT_EQ(first.fileInfo.frameRate, 1.0);
    EXPECT_EQ(first.fileInfo.totalFrames, 0);
    EXPECT_FALSE(first.fileInfoVersion.isEmpty());
    EXPECT_EQ(first.fileInfoVersion, first.fileInfo.fileInfoVersion);
}

// Unlike a folder's, a web row's placeholder is built from the id passed in, so the same id leads
// back to the same path. The metadata has no filename, and each call makes a new token, as a
// still's reading does.
TEST(PlaylistItemRows, WebRowPlaceholderIsTheUpperCaseIdWithTheWebExtension) {
    const QUuid id = QUuid::createUuid();
    const QString path = PlaylistItem::webRowURL(id).toLocalFile();
    const QString idText = id.toString(QUuid::WithoutBraces).toUpper();
    EXPECT_EQ(path, QStringLiteral("/ORVELO-Web/") + idText + QStringLiteral(".orveloweb"));
    EXPECT_TRUE(kUpperUuid.match(idText).hasMatch());

    const VideoFileInfo web = PlaylistItem::makeWebFileInfo();
    EXPECT_TRUE(web.filename.isEmpty());
    EXPECT_EQ(web.format, QStringLiteral("Web Page"));
    EXPECT_EQ(web.containerFormat, QStringLiteral("WEB"));
    EXPECT_EQ(web.duration, 10.0);
    EXPECT_EQ(web.totalFrames, 1);
    EXPECT_NE(web.fileInfoVersion, PlaylistItem::makeWebFileInfo().fileInfoVersion);
}

// The row's kind is decided before its extension: a folder pointing at a .png is no still, and a
// web row pointing at a .wav is no audio even with the link flag set. The flag alone does not make
// attached audio either, as the linked movie shows; the row must be audio as well.
TEST(PlaylistItemRows, FileKindsDependOnKindExtensionAndLink) {
    PlaylistItem folderOnPng = PlaylistItem::folderNamed(QStringLiteral("x"));
    folderOnPng.url = QUrl::fromLocalFile(QStringLiteral("/show/x.png"));
    PlaylistItem webOnWav = test::webRow(QStringLiteral("w"));
    webOnWav.url = QUrl::fromLocalFile(QStringLiteral("/show/w.wav"));
    webOnWav.audioLinkedToPrev = true;
    PlaylistItem linkedMovie = test::movieRow(QStringLiteral("m"));
    linkedMovie.audioLinkedToPrev = true;

    struct Case {
        PlaylistItem row;
        bool still, audio, attached;
    };
    const std::vector<Case> cases = {
        {test::stillRow(QStringLiteral("s")), true, false, false},
        {test::audioRow(QStringLiteral("a")), false, true, false},
        {test::audioRow(QStringLiteral("a"), true), false, true, true},
        {linkedMovie, false, false, false},
        {folderOnPng, false, false, false},
        {webOnWav, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.url.toLocalFile().toStdString());
        EXPECT_EQ(c.row.isStillItem(), c.still);
        EXPECT_EQ(c.row.isAudioItem(), c.audio);
        EXPECT_EQ(c.row.isAttachedAudio(), c.attached);
    }
    // Lower-casing happens on the test's side, so the list itself has to hold lower-case entries.
    for (const char* extension : {"jpg", "JPEG", "tif", "Tiff", "heic", "heif", "webp", "bmp", "gif", "jp2", "psd"}) {
        EXPECT_TRUE(PlaylistItem::stillImageExtensions().contains(QString::fromLatin1(extension).toLower()));
    }
    // Eleven extensions are looked up above, and png makes twelve. Adding or dropping an extension
    // therefore means changing this count too.
    EXPECT_EQ(PlaylistItem::stillImageExtensions().size(), 12);
    EXPECT_EQ(PlaylistItem::audioFileExtensions().size(), 8);
}

// The out frame is exclusive and is kept between in + 1 and the total, with the total winning. In
// 60 with out 40 gives 61, one frame or 0.04 s at 25 fps; in 500 of 100 stays at 100 and still
// lasts one frame. In 25 without an out leaves 75 frames, 3.0 s, and a negative in counts as 0.
// With a total of 0 the out frame is 1 and the duration falls back to that of the file.
TEST(PlaylistItemSection, EffectiveOutFrameAndTrimmedDuration) {
    struct Case {
        std::int64_t total;
        std::optional<std::int64_t> in, out;
        std::int64_t effectiveOut;
        double trimmedSeconds;  // at 25 fps, file duration 4.0 s
    };
    const std::vector<Case> cases = {
        {100, {}, {}, 100, 4.0}, {100, {}, 150, 100, 4.0}, {100, {}, 40, 40, 1.6}, {100, 60, 40, 61, 0.04},
        {100, -5, {}, 100, 4.0}, {100, 25, {}, 100, 3.0},  {100, {}, 50, 50, 2.0}, {100, 500, {}, 100, 0.04},
        {0, {}, {}, 1, 4.0},     {0, 3, {}, 1, 4.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "total " << c.total << " in " << c.in.value_or(-99) << " out "
                                        << c.out.value_or(-99));
        PlaylistItem row = test::movieRow(QStringLiteral("m"), c.total);
        // Set by hand so that the fallback can be recognised: with a total of 0, four seconds can
        // only come from this field.
        row.fileInfo.duration = 4.0;
        row.inFrame = c.in;
        row.outFrame = c.out;
        EXPECT_EQ(row.effectiveOutFrame(), c.effectiveOut);
        EXPECT_DOUBLE_EQ(row.trimmedDuration(), c.trimmedSeconds);
    }
    // Without a frame rate, frames cannot be turned into seconds, so the in point of 25 is ignored
    // and the full file duration is returned.
    PlaylistItem noRate = test::movieRow(QStringLiteral("m"), 100);
    noRate.fileInfo.frameRate = 0;
    noRate.fileInfo.duration = 4.0;
    noRate.inFrame = 25;
    EXPECT_EQ(noRate.trimmedDuration(), 4.0);
}

// The limit applies to the value, not to the number of digits: "0FFFFFF" has seven and is
// accepted, while "1000000" is one above 0xFFFFFF and gives 0. A leading plus is allowed, but "#",
// "0x", a minus or an inner space makes the whole text unreadable. Since 0 is also black, a caller
// cannot tell "000000" from a text that was refused.
TEST(PlaylistItemTransition, ColourTextReadsAsHexOrZero) {
    const std::vector<std::pair<const char*, std::uint32_t>> cases = {
        {"000000", 0},
        {"FF8000", 0xFF8000},
        {"ff0000", 0xFF0000},
        {"+00ff00", 0x00FF00},
        {"#FF0000", 0},
        {"", 0},
        {"+", 0},
        {"12 34", 0},
        {"FFFFFF", 0xFFFFFF},
        {"0FFFFFF", 0xFFFFFF},
        {"1000000", 0},
        {"FFFFFFFF", 0},
        {"100000000", 0},
        {"-1", 0},
        {"0x10", 0},
    };
    for (const auto& [text, rgb] : cases) {
        SCOPED_TRACE(text);
        PlaylistItem row = test::movieRow(QStringLiteral("m"));
        row.transitionColorHex = QString::fromLatin1(text);
        EXPECT_EQ(row.transitionColorRGB(), rgb);
    }
}

// Comparing whole lists fixes both the spelling of each text and the order in which the cases are
// offered. Renaming a text would also break reading it back.
TEST(PlaylistItemTransition, CasesKeepTheirTextsAndOrder) {
    QStringList texts;
    for (const auto type : allTransitionTypes()) texts.append(toText(type));
    EXPECT_EQ(texts, QString("none crossfade slide dipToColor wipe").split(u' '));
    texts.clear();
    for (const auto direction : allTransitionDirections()) texts.append(toText(direction));
    EXPECT_EQ(texts, QString("left right up down").split(u' '));
    for (const auto type : allTransitionTypes()) {
        EXPECT_EQ(transitionTypeFromText(toText(type)), type);
        EXPECT_EQ(usesDirection(type), type == TransitionType::slide || type == TransitionType::wipe);
    }
    // Reading is case-sensitive, and an unknown text gives no value instead of a default.
    EXPECT_EQ(transitionTypeFromText(QStringLiteral("Crossfade")), std::nullopt);
    EXPECT_EQ(playlistItemKindFromText(QStringLiteral("web")), PlaylistItemKind::web);
    EXPECT_EQ(playlistItemKindFromText(QStringLiteral("movie")), std::nullopt);
}

// The host is returned without port, path or query, but only when the address parses with a
// scheme. "example.org/page" has none, and the space makes the last address invalid, so both come
// back unchanged.
TEST(PlaylistItemWebHost, HostOfAFullAddressElseTheTextItself) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"https://example.org/show?x=1", "example.org"},
        {"http://192.168.1.20:8080/", "192.168.1.20"},
        {"example.org/page", "example.org/page"},
        {"scoreboard", "scoreboard"},
        {"", ""},
        {"https://exa mple.org/", "https://exa mple.org/"},
    };
    for (const auto& [address, host] : cases) {
        SCOPED_TRACE(address);
        EXPECT_EQ(PlaylistItem::webHost(QString::fromLatin1(address)), QString::fromLatin1(host));
    }
}

// The copy is reset from the row before each further change, so every inequality is caused by one
// difference alone.
TEST(PlaylistItemEquality, EveryFieldCountsIncludingTheReadingToken) {
    const PlaylistItem row = test::movieRow(QStringLiteral("m"));
    PlaylistItem copy = row;
    EXPECT_EQ(copy, row);
    // Changes only the row's own token; the one inside fileInfo stays equal, so the two are
    // compared separately.
    copy.fileInfoVersion = QStringLiteral("another reading");
    EXPECT_NE(copy, row);
    copy = row;
    copy.bookmarks.append(TimecodeBookmark{});
    EXPECT_NE(copy, row);
    copy = row;
    copy.fileInfo.hasAlpha = true;
    EXPECT_NE(copy, row);
}

// A record is accepted whole or not at all: a missing key, a fractional frame or a malformed id
// gives no bookmark, and nothing is rounded or filled in.
TEST(TimecodeBookmarkJson, RoundTripsAndRefusesIncompleteRecords) {
    // The frame number is too large for 32 bits, so a narrowing conversion on the way to JSON or
    // back would fail the comparison.
    const TimecodeBookmark mark{QUuid::createUuid(), 123456789012LL, QStringLiteral("Chorus")};
    const QJsonObject json = toJson(mark);
    EXPECT_TRUE(kUpperUuid.match(json.value(QStringLiteral("id")).toString()).hasMatch());
    EXPECT_EQ(bookmarkFromJson(json), mark);

    for (const char* key : {"id", "frame", "note"}) {
        // Starts again from the full record, so exactly one key is missing on each pass.
        QJsonObject incomplete = json;
        incomplete.remove(QString::fromLatin1(key));
        EXPECT_EQ(bookmarkFromJson(incomplete), std::nullopt) << key;
    }
    QJsonObject fractional = json;
    fractional.insert(QStringLiteral("frame"), 1.5);
    EXPECT_EQ(bookmarkFromJson(fractional), std::nullopt);
    QJsonObject badId = json;
    badId.insert(QStringLiteral("id"), QStringLiteral("not-a-uuid"));
    EXPECT_EQ(bookmarkFromJson(badId), std::nullopt);
}

// Uses real files because availability depends on whether a path can be opened. The fresh folder
// gives each test paths with no answers cached by an earlier one.
class PlaylistItemAvailability : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Opening for writing creates an empty file, and the QFile closes it on return. Calling it
    // again brings back a file that a test has removed.
    QString touch(const QString& name) const {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    // Stands in for the clock that measures the age of cached answers, so tests cross the
    // two-second limit without waiting.
    test::ManualTime time;
    QTemporaryDir folder;
};

TEST_F(PlaylistItemAvailability, AnswerIsCachedForTwoSecondsPerPath) {
    const QString path = touch(QStringLiteral("clip.mov"));
    // Metadata is passed in because this fixture installs no probe; the empty file should not be
    // read for it.
    const PlaylistItem row(QUrl::fromLocalFile(path), VideoFileInfo{});
    EXPECT_TRUE(row.isAvailable());
    ASSERT_TRUE(QFile::remove(path));
    time.advance(1999ms);
    EXPECT_TRUE(row.isAvailable());  // still the cached answer
    time.advance(1ms);
    // The answer expires at exactly 2000 ms, not after it. This check stores a new answer, and its
    // two seconds start here.
    EXPECT_FALSE(row.isAvailable());
    touch(QStringLiteral("clip.mov"));
    time.advance(1s);
    // A negative answer is cached just as long: one second after it was stored, the restored file
    // still counts as missing.
    EXPECT_FALSE(row.isAvailable());
    time.advance(1s);
    EXPECT_TRUE(row.isAvailable());
}

TEST_F(PlaylistItemAvailability, UnreadableFileIsNotAvailable) {
    const QString path = touch(QStringLiteral("locked.mov"));
    // Takes away every permission, so an ordinary user cannot open a file that still exists.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
    const PlaylistItem row(QUrl::fromLocalFile(path), VideoFileInfo{});
    // Root reads anything; the check still answers for the file as it can be opened.
    QFile probe(path);
    EXPECT_EQ(row.isAvailable(), probe.open(QIODevice::ReadOnly));
}

// No file is created for either row: their kind settles the answer, as a folder's url is only a
// placeholder.
TEST_F(PlaylistItemAvailability, FolderAndWebRowsAreAlwaysAvailable) {
    EXPECT_TRUE(PlaylistItem::folderNamed(QStringLiteral("F")).isAvailable());
    EXPECT_TRUE(test::webRow(QStringLiteral("w")).isAvailable());
}

// The result is true when at least one path in the sweep differs from its cached answer. A path
// with no earlier answer is no flip, even if it is reported missing.
TEST_F(PlaylistItemAvailability, SweepReportsOnlyFlippedAnswers) {
    const QString kept = touch(QStringLiteral("kept.mov"));
    const QString lost = touch(QStringLiteral("lost.mov"));
    const PlaylistItem keptRow(QUrl::fromLocalFile(kept), VideoFileInfo{});
    const PlaylistItem lostRow(QUrl::fromLocalFile(lost), VideoFileInfo{});
    // These two checks fill the cache; without them the sweep would have no earlier answers to
    // flip.
    ASSERT_TRUE(keptRow.isAvailable());
    ASSERT_TRUE(lostRow.isAvailable());

    const QString fresh = folder.filePath(QStringLiteral("never-seen.mov"));
    EXPECT_FALSE(PlaylistItem::applyAvailabilitySweep({{fresh, false}}));
    EXPECT_FALSE(PlaylistItem::applyAvailabilitySweep({{kept, true}}));
    // One flipped path is enough, although the other is unchanged. The file lost.mov is still on
    // disk, so the false answer comes from the sweep alone.
    EXPECT_TRUE(PlaylistItem::applyAvailabilitySweep({{kept, true}, {lost, false}}));
    // The sweep's answer is what rows read until it is two seconds old.
    EXPECT_FALSE(lostRow.isAvailable());
    time.advance(2s);
    // Once the sweep's answer has expired, the row looks at the disk again and finds the file.
    EXPECT_TRUE(lostRow.isAvailable());
}

}  // namespace
}  // namespace orvelo
