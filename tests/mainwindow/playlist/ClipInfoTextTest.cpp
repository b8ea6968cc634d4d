// The information panel's texts: codec names, durations, audio and timecode lines, the
// rows of real clips made by ffmpeg and probed by the model's own probe, the agreement
// rule of several rows, and which rows get badges.

#include "ColumnWorld.h"
#include "ProbedClip.h"
#include "mainwindow/playlist/ClipInfoText.h"
#include "mainwindow/playlist/InfoPanelRules.h"
#include "model/UuidText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvelo;
using orvelo::test::probedClip;

namespace {

// The first line with the label wins. A missing label gives a text that names it, so a failed
// comparison shows which row was absent instead of an empty string.
QString lineValue(const QList<InfoLine>& lines, const QString& label) {
    for (const InfoLine& line : lines) {
        if (line.label == label) return line.value;
    }
    return QStringLiteral("<no line %1>").arg(label);
}

// Sets only the audio fields and leaves the rest at their defaults. The flag is set whatever the
// rate is, so a NaN or infinite rate still reaches the rate handling instead of ending as "None".
VideoFileInfo withAudio(int channels, double sampleRate) {
    VideoFileInfo info;
    info.hasAudio = true;
    info.audioChannels = channels;
    info.audioSampleRate = sampleRate;
    return info;
}

}  // namespace

TEST(ClipInfoText, CodecNamesComeFromTheWholeLowerCasedCode) {
    // Three outcomes are covered: a known code in any letter case gives its full name, an unknown
    // one comes back upper-cased, and one with nothing printable left gives a dash. "Still PNG"
    // holds no known code as a whole, so it takes the fallback although part of it names a format.
    const struct {
        const char* code;
        const char* name;
    } cases[] = {
        {"AVC1", "H.264/AVC"},
        {"Avc1", "H.264/AVC"},
        {"h264", "H.264/AVC"},
        {"hev1", "H.265/HEVC"},
        {"apch", "Apple ProRes 422 HQ"},
        {"ap4x", "Apple ProRes 4444 XQ"},
        {"dvhe", "Dolby Vision"},
        {"jpeg", "JPEG"},
        {"avc1 ", "AVC1"},  // no trimming before the comparison; the fallback trims
        {"Still PNG", "STILL PNG"},
        {"xyz9", "XYZ9"},
        {"", "—"},
        {"\t\n", "—"},
        {"prores\xc3\xa9", "PRORES"},  // the upper-cased accent is not printable ASCII
    };
    // Both sides go through fromUtf8 because the table holds bytes beyond ASCII, the dash and the
    // accented letter.
    for (const auto& c : cases) {
        EXPECT_EQ(extractFullCodecName(QString::fromUtf8(c.code)), QString::fromUtf8(c.name)) << c.code;
    }
}

TEST(ClipInfoText, DurationsRoundToWholeSecondsAndGrowHoursPastADay) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Seconds are frames divided by rate, rounded to the nearest: 37 / 25 = 1.48 gives 1 and 38 /
    // 25 = 1.52 gives 2. Rounding comes before the split into fields, so 89988 / 25 = 3599.52
    // becomes 3600 and carries into a full hour. Rates of 0, NaN and 0.5 count as 1 fps, so 90
    // frames last 90 seconds, while an infinite rate and a negative frame count both end at zero.
    const struct {
        std::int64_t frames;
        double rate;
        const char* text;
    } cases[] = {
        {3000, 25, "02:00"},        {37, 25, "00:01"},   {38, 25, "00:02"},       {89988, 25, "01:00:00"},
        {90, 0, "01:30"},           {90, nan, "01:30"},  {90, 0.5, "01:30"},      {-5, 25, "00:00"},
        {9000000, 25, "100:00:00"}, {0, 29.97, "00:00"}, {90, infinity, "00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatDurationWithFrames(c.frames, c.rate), c.text) << c.frames << " at " << c.rate;
    }
}

TEST(ClipInfoText, TheDurationRowCountsFramesOrTheSecondsOfWhatHasNone) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The movie has 250 / 25 = 10 seconds of frames and a contradicting length of 99, which proves
    // that the frames win. The still is the reverse: its one frame at 1 fps would read 00:01, so
    // its 10 seconds must be used. Sound has no frames and falls back to its seconds, 9.6 rounding
    // up to 10. When the length used is zero or NaN the row shows dashes, not 00:00.
    const struct {
        const char* name;
        const char* file;
        std::int64_t frames;
        double rate;
        double seconds;
        const char* text;
    } cases[] = {
        {"a movie counts its frames", "clip.mov", 250, 25, 99, "00:10"},
        {"a still lasts its seconds, not one frame at 1 fps", "title.png", 1, 1, 10, "00:10"},
        {"a sound file before its cue", "music.wav", 0, 0, 9.6, "00:10"},
        {"an hour of sound", "music.flac", 0, 0, 3725, "01:02:05"},
        {"a stream has no known length", "feed.ts", 0, 25, 0, "--:--"},
        {"a length that is not a number", "feed.ts", 0, 25, nan, "--:--"},
        {"a still without a length", "title.png", 1, 1, 0, "--:--"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VideoFileInfo info;
        info.totalFrames = c.frames;
        info.frameRate = c.rate;
        info.duration = c.seconds;
        EXPECT_EQ(clipDurationText(PlaylistItem(QUrl::fromLocalFile(QString::fromUtf8(c.file)), info)), c.text);
    }
}

TEST(ClipInfoText, AudioNamesChannelsAndTheWholeRate) {
    // The rate is cut to a whole number, not rounded, so 47999.9 reads 47999. NaN, infinity and
    // 1e300 fit no integer type, and converting such a double is undefined in C++, so they have to
    // be caught before the conversion and read as an unknown rate. The channel count is still
    // shown for them.
    const struct {
        VideoFileInfo info;
        const char* text;
    } cases[] = {
        {VideoFileInfo{}, "None"},
        {withAudio(2, 48000.0), "2 channels @ 48000 Hz"},
        {withAudio(1, 44100.0), "1 channel @ 44100 Hz"},
        {withAudio(2, 47999.9), "2 channels @ 47999 Hz"},
        {withAudio(6, std::numeric_limits<double>::quiet_NaN()), "6 channels @ unknown rate"},
        {withAudio(2, 1e300), "2 channels @ unknown rate"},
        {withAudio(2, -std::numeric_limits<double>::infinity()), "2 channels @ unknown rate"},
    };
    for (const auto& c : cases) EXPECT_EQ(audioText(c.info), c.text);
}

TEST(ClipInfoText, FormatFieldsFallBackWhenNothingPrintableIsLeft) {
    VideoFileInfo info;
    info.format = QStringLiteral("apcn");
    // Three spaces here and two Japanese characters in the pixel format both leave no printable
    // ASCII, yet the fallbacks differ: the container part becomes a dash and the colour space
    // reads "Unknown".
    info.containerFormat = QStringLiteral("   ");
    info.pixelFormat = QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac");
    EXPECT_EQ(videoCodecText(info), QString::fromUtf8("Apple ProRes 422 / —"));
    EXPECT_EQ(colorSpaceText(info), "Unknown");
    EXPECT_EQ(resolutionText(info), "0x0");
    // NaN fails every ordered comparison, so a check such as rate <= 0 alone would let it through.
    // Only a non-empty text is asked for here, not a particular timecode.
    info.frameRate = std::numeric_limits<double>::quiet_NaN();
    info.startFrame = 90000;
    EXPECT_FALSE(startingTimecodeText(info).isEmpty()) << "a bad rate still gives a timecode";
    // Width and height are still unset at this point, and the steps below fill them one at a time.
    // The same missing size reads "0x0" on a clip's resolution line but gives no value at all for
    // a web row.
    EXPECT_EQ(webResolutionText(info), std::nullopt);
    info.width = 1920;
    EXPECT_EQ(webResolutionText(info), std::nullopt) << "a raster needs both sides";
    info.height = 1080;
    EXPECT_EQ(webResolutionText(info), "1920x1080");
}

TEST(ClipInfoText, FolderPathsAndMemberCounts) {
    // A clip directly under the root must give "/" and not an empty text. The second path shows
    // that a space stays a space and is not percent-encoded as in a URL.
    EXPECT_EQ(fileFolderPath(PlaylistItem(QUrl::fromLocalFile("/clip.mov"))), "/");
    EXPECT_EQ(fileFolderPath(PlaylistItem(QUrl::fromLocalFile("/shows/gala night/clip.mov"))), "/shows/gala night");
    EXPECT_EQ(memberCountText(0), "0 clips");
    EXPECT_EQ(memberCountText(1), "1 clip");
    EXPECT_EQ(memberCountText(5), "5 clips");
}

TEST(ClipInfoText, RowsOfRealClips) {
    namespace media = engine::test::media;
    // These rows depend on what the probe reads from a generated file, so a failure here can come
    // from the probe as well as from the text functions.
    const PlaylistItem dropFrame = probedClip(media::proRes2997DropFrame());
    const QList<InfoLine> prores = fileClipLines(dropFrame);
    EXPECT_EQ(lineValue(prores, "File Name:"), dropFrame.filename);
    // Only the codec part is pinned. What follows the slash is the container name, which is left
    // open and printed on failure.
    EXPECT_TRUE(lineValue(prores, "Video Codec:").startsWith("Apple ProRes 422 / "))
        << qPrintable(lineValue(prores, "Video Codec:"));
    EXPECT_EQ(lineValue(prores, "Resolution:"), "320x180");
    EXPECT_EQ(lineValue(prores, "Frame Rate:"), "29.970 fps");
    EXPECT_EQ(lineValue(prores, "Duration:"), "00:03");
    // The semicolon before the frames and the "(DF)" suffix mark drop-frame counting; the 25 fps
    // clip below has plain colons and no suffix.
    EXPECT_EQ(lineValue(prores, "Starting Timecode:"), "01:00:00;00  (DF)");
    EXPECT_EQ(lineValue(prores, "Audio:"), "6 channels @ 48000 Hz");
    // Compared with the probe's own count, not a literal, so this checks that the row passes the
    // number on unchanged.
    EXPECT_EQ(lineValue(prores, "Frame Count:"), QString::number(dropFrame.fileInfo.totalFrames));

    const QList<InfoLine> h264 = fileClipLines(probedClip(media::h264LongGop25()));
    EXPECT_TRUE(lineValue(h264, "Video Codec:").startsWith("H.264/AVC / "))
        << qPrintable(lineValue(h264, "Video Codec:"));
    EXPECT_EQ(lineValue(h264, "Frame Rate:"), "25.000 fps");
    EXPECT_EQ(lineValue(h264, "Duration:"), "00:06");
    EXPECT_EQ(lineValue(h264, "Starting Timecode:"), "01:00:00:00");
    EXPECT_EQ(lineValue(h264, "Audio:"), "2 channels @ 48000 Hz");

    const QList<InfoLine> still = fileClipLines(probedClip(media::pngStill()));
    EXPECT_EQ(still.size(), 9) << "every row shows for a still too";
    EXPECT_EQ(lineValue(still, "Audio:"), "None");
}

TEST(InfoPanelRules, SeveralRowsAgreeOrSayHowManyValuesDiffer) {
    namespace media = engine::test::media;
    PlaylistItem first = probedClip(media::h264LongGop25());
    PlaylistItem second = probedClip(media::h264At5994Mp4());
    PlaylistItem prores = probedClip(media::proRes2997DropFrame());
    // One shared display name makes the first line agree while the file names stay different, so
    // both outcomes of the rule show up in the same selection.
    first.displayName = second.displayName = prores.displayName = QStringLiteral("Walk-in");
    // Built as a folder and then turned into a web row, so it carries no probed file information.
    PlaylistItem web = PlaylistItem::folderNamed(QStringLiteral("page"));
    web.kind = PlaylistItemKind::web;
    web.webURLString = QStringLiteral("https://example.org/show");

    const QList<InfoLine> lines = multiSelectionLines({first, second, prores});
    // The checks below go by position: 0 is the name, 1 the file name, 2 the file path, 3 the
    // codec, 4 the resolution and 9 the audio. Inserting or reordering a line means updating these
    // indexes. The last member of a line is the number of differing values, with 0 standing for
    // agreement.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], (InfoLine{"Name:", "Walk-in", 0}));
    EXPECT_EQ(lines[1], (InfoLine{"File Name:", "Varies (3 values)", 3}));
    EXPECT_EQ(lines[3].label, "Video Codec:");
    EXPECT_EQ(lines[3].varies, 3) << "two H.264 containers and a ProRes";
    EXPECT_EQ(lines[4], (InfoLine{"Resolution:", "320x180", 0}));

    // Canonically equal names agree; letter case and spaces do not.
    PlaylistItem composed = first;
    PlaylistItem decomposed = second;
    // The composed name holds the accented letter as one code point, the decomposed one as a plain
    // e followed by a combining accent. A plain QString comparison would call them different, so
    // agreement needs a Unicode-aware comparison.
    composed.displayName = QString::fromUtf8("Caf\xc3\xa9");
    decomposed.displayName = QString::fromUtf8("Cafe\xcc\x81");
    EXPECT_EQ(multiSelectionLines({composed, decomposed})[0], (InfoLine{"Name:", QString::fromUtf8("Caf\xc3\xa9"), 0}));
    // Differs from the composed name by a small c and a trailing space, so neither case folding
    // nor trimming may happen before rows are compared.
    decomposed.displayName = QStringLiteral("café ");
    EXPECT_EQ(multiSelectionLines({composed, decomposed})[0].varies, 2);

    // A web row names itself "Web Page" and its address as its path.
    const QList<InfoLine> mixed = multiSelectionLines({first, web});
    // The clip's file name and the web row's "Web Page" are two different values.
    EXPECT_EQ(mixed[1].varies, 2);
    EXPECT_EQ(multiSelectionLines({web})[2], (InfoLine{"File Path:", "https://example.org/show", 0}));

    // Rates that differ only in their fraction agree on the audio line.
    PlaylistItem a = first;
    PlaylistItem b = first;
    a.fileInfo = withAudio(2, 48000.0);
    b.fileInfo = withAudio(2, 48000.4);
    // Both rates are cut to 48000 in the text, so agreement follows what the line shows and not
    // the stored numbers.
    EXPECT_EQ(multiSelectionLines({a, b})[9], (InfoLine{"Audio:", "2 channels @ 48000 Hz", 0}));

    // Nothing selected: every line varies with no values.
    for (const InfoLine& line : multiSelectionLines({}))
        EXPECT_EQ(line.value, "Varies (0 values)") << qPrintable(line.label);
}

TEST(InfoPanelRules, OnlyWebAddressesReachTheBrowser) {
    const struct {
        const char* address;
        bool browsable;
    } cases[] = {
        {"https://example.org/show", true},
        {"HTTP://example.org", true},
        {"file:///etc/passwd", false},
        {"file:///home/op/evil.desktop", false},
        {"javascript:alert(1)", false},
        {"smb://server/share", false},
        {"example.org", false},
        {"http://", false},
        {"", false},
    };
    for (const auto& c : cases) {
        PlaylistItem row = PlaylistItem::folderNamed(QStringLiteral("page"));
        row.kind = PlaylistItemKind::web;
        row.webURLString = QString::fromUtf8(c.address);
        EXPECT_EQ(browsableAddress(row).has_value(), c.browsable) << c.address;
    }
    // Unlike the empty address in the table, webURLString is never assigned here; both must give
    // no address.
    PlaylistItem noAddress = PlaylistItem::folderNamed(QStringLiteral("page"));
    noAddress.kind = PlaylistItemKind::web;
    EXPECT_EQ(browsableAddress(noAddress), std::nullopt);
}

TEST(InfoPanelRules, ThumbnailFromFourHundredSeventyPoints) {
    // The limit itself is included. A width of 469.5 would round to 470, so the comparison has to
    // use the unrounded width.
    EXPECT_TRUE(showsThumbnail(470.0));
    EXPECT_FALSE(showsThumbnail(469.5));
    EXPECT_TRUE(showsThumbnail(600.0)) << "the width before the first measurement";
}

TEST(InfoPanelRules, ChooserBadgesAndClipNumbers) {
    test::ColumnWorld world;
    PlaylistItem act = world.folder("Act 1");
    PlaylistItem opening = world.clip("Opening.mov");
    PlaylistItem page = PlaylistItem::folderNamed("page");
    page.kind = PlaylistItemKind::web;
    PlaylistItem closing = world.clip("Closing.mov");
    // The clip belongs to Act 1 but sits after Act 2 in the list, so its number below comes from
    // its list position and not from its folder.
    closing.groupID = act.id;
    world.playlist.setItems({act, opening, page, world.folder("Act 2"), closing});
    // Keyed by the text form of the row's id. The web row is deliberately marked present, so its
    // missing Backup tag further down proves that the row's kind overrides the entry.
    const QHash<QString, bool> presence{{uuidText(opening.id), false}, {uuidText(page.id), true}};

    // Numbers start at 1 and web rows count: the rows are folder, clip, web, folder, clip, so row
    // 4 is number 3. A folder or a row past the end has no number.
    EXPECT_EQ(clipOnlyIndex(world.playlist.items(), 1), 1) << "folders before it do not count";
    EXPECT_EQ(clipOnlyIndex(world.playlist.items(), 4), 3);
    EXPECT_EQ(clipOnlyIndex(world.playlist.items(), 0), std::nullopt);
    EXPECT_EQ(clipOnlyIndex(world.playlist.items(), 9), std::nullopt);

    world.playlist.setSelectedIndex(-1);
    EXPECT_EQ(chooseInfoPanelView(world.playlist, false), InfoPanelView::placeholder);
    EXPECT_EQ(clipBadges(world.playlist, std::nullopt, presence), std::nullopt);

    world.playlist.selectItem(1);
    EXPECT_EQ(chooseInfoPanelView(world.playlist, false), InfoPanelView::singleClip);
    // With the second argument true no view is chosen, even though a single clip is selected.
    EXPECT_EQ(chooseInfoPanelView(world.playlist, true), InfoPanelView::none);
    // The second argument is compared with the selected clip's path, and a match sets the loaded
    // badge. Passing the other clip's path below, with the selection unchanged, clears it.
    auto badges = clipBadges(world.playlist, opening.filePath(), presence);
    ASSERT_TRUE(badges);
    EXPECT_TRUE(badges->loaded);
    // False is a real answer, a clip known to be absent from the backup. It differs from nullopt,
    // which means no tag at all.
    EXPECT_EQ(badges->onBackup, false);
    EXPECT_EQ(badges->index, "index: 1 / 3");
    EXPECT_FALSE(clipBadges(world.playlist, closing.filePath(), presence)->loaded);

    world.playlist.selectItem(2);
    badges = clipBadges(world.playlist, std::nullopt, presence);
    EXPECT_EQ(badges->onBackup, std::nullopt) << "a web row never has a Backup tag";
    EXPECT_EQ(badges->index, "index: 2 / 3");

    world.playlist.selectItem(0);
    EXPECT_EQ(chooseInfoPanelView(world.playlist, false), InfoPanelView::folder);
    EXPECT_EQ(clipBadges(world.playlist, std::nullopt, presence), std::nullopt);

    // Adds the clip to the folder that is already selected. With two rows selected the badges
    // disappear, although one of them is a clip that would have them alone.
    world.playlist.toggleSelection(1);
    EXPECT_EQ(chooseInfoPanelView(world.playlist, false), InfoPanelView::multiSelection);
    EXPECT_EQ(clipBadges(world.playlist, std::nullopt, presence), std::nullopt);
}

TEST(InfoPanelRules, RenamingTrimsRestoresTheDefaultAndNamesTheUndoStep) {
    test::ColumnWorld world;
    PlaylistItem clip = world.clip("Opening Titles.mov");
    PlaylistItem act = world.folder("Act 1");
    world.playlist.setItems({clip, act});
    // The cases run in order on one playlist, and each starts from the names the previous one
    // left. The second types the name just stored by the first, so nothing changes and no undo
    // step is recorded. In the third only blanks are typed, which brings back the file name
    // without its extension.
    const struct {
        int row;
        const char* typed;
        const char* stored;
        const char* undo;  // empty: nothing recorded
    } cases[] = {
        {0, "  Walk-in  ", "Walk-in", "Rename Clip"},
        {0, "Walk-in", "Walk-in", ""},
        {0, " \t ", "Opening Titles", "Rename Clip"},
        {1, "Second Half\n", "Second Half", "Rename Folder"},
    };
    for (const auto& c : cases) {
        // Cleared before each case, since the flag left by an earlier rename would hide a case
        // that fails to set it or wrongly fail the one that changes nothing.
        world.project.setHasUnsavedChanges(false);
        const int steps = world.undoStack.count();
        // A copy, so the row passed in does not alias the list that the rename changes.
        const PlaylistItem row = world.playlist.items()[c.row];
        const bool edited = renameFromPanel(world.playlist, world.project, row, QString::fromUtf8(c.typed));
        EXPECT_EQ(world.playlist.items()[c.row].displayName, c.stored) << c.typed;
        // An empty undo text in the table also means that renameFromPanel must return false.
        EXPECT_EQ(edited, *c.undo != '\0') << c.typed;
        EXPECT_EQ(world.project.hasUnsavedChanges(), edited) << c.typed;
        if (edited) {
            // Must stop the test on failure, because the next line reads the new step at index
            // steps, the count before the rename.
            ASSERT_EQ(world.undoStack.count(), steps + 1);
            EXPECT_EQ(world.undoStack.text(steps), c.undo);
        } else {
            EXPECT_EQ(world.undoStack.count(), steps);
        }
    }
}
