// Reading project documents into rows: golden documents of every shape, and what the
// reader does with missing media, folders, web rows and duplicate triggers.
#include "model/ProjectFile.h"
#include "model/ProjectManager.h"

#include "log/Log.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>
#include <string>
#include <vector>

namespace orvelo {
namespace {

// Reads a document from the test data folder. The check is an EXPECT because ASSERT cannot be used
// in a function that returns a value; after a failed open, readAll() gives an empty array, and the
// decode that follows fails as well.
QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(ORVELO_TEST_DATA "/projects/") + QString::fromUtf8(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// On a failed decode the test goes on with an empty project, so callers must check the number of
// rows before they take the first.
ProjectFile decoded(const char* name) {
    QString error;
    const auto file = ProjectFile::decode(fixture(name), &error);
    EXPECT_TRUE(file) << name << ": " << error.toStdString();
    return file.value_or(ProjectFile{});
}

// Pins the defaults for keys a document may leave out. In and out frames and the trigger are unset
// rather than 0 or empty, so code using a row can tell "not given" from a real value such as frame
// 0.
TEST(ProjectFileRead, RequiredKeysAloneGiveARowWithEveryDefault) {
    const QList<PlaylistItem> rows = ProjectManager::buildItems(decoded("required-only.orvelo"));
    ASSERT_EQ(rows.size(), 1);
    const PlaylistItem& row = rows.first();
    EXPECT_EQ(row.id, QUuid::fromString(QStringLiteral("6F1B7C1E-3D6A-4C25-9D64-2B8E8F0C1A11")));
    EXPECT_EQ(row.displayName, "Intro");
    EXPECT_TRUE(row.autoplayNext);
    EXPECT_FALSE(row.inFrame);
    EXPECT_FALSE(row.outFrame);
    EXPECT_TRUE(row.bookmarks.isEmpty());
    EXPECT_EQ(row.gainDB, 0.0);
    EXPECT_EQ(row.transitionType, TransitionType::none);
    EXPECT_EQ(row.transitionSeconds, 1.0);
    EXPECT_EQ(row.transitionDirection, TransitionDirection::left);
    EXPECT_EQ(row.transitionColorHex, "000000");
    EXPECT_EQ(row.ftbInSeconds, 0.0);
    EXPECT_FALSE(row.triggerTC);
    // The media is missing: the saved metadata stands in and the row is unavailable.
    EXPECT_EQ(row.fileInfo.width, 1920);
    EXPECT_EQ(row.fileInfo.totalFrames, 250);
    EXPECT_EQ(row.fileInfo.filename, "intro.mov");
    EXPECT_TRUE(row.fileInfoVersion.isEmpty());
    EXPECT_FALSE(row.isAvailable());
}

TEST(ProjectFileRead, EveryOptionalKey) {
    const ProjectFile file = decoded("every-key.orvelo");
    EXPECT_EQ(file.name, "Gala");
    EXPECT_EQ(file.createdDate, -978307200.0);
    ASSERT_TRUE(file.settings);
    EXPECT_EQ(file.settings->values.size(), 2);

    const QList<PlaylistItem> rows = ProjectManager::buildItems(file);
    ASSERT_EQ(rows.size(), 3);
    const PlaylistItem& folder = rows[0];
    EXPECT_TRUE(folder.isFolder());
    EXPECT_TRUE(folder.isCollapsed);
    EXPECT_FALSE(folder.triggerTC);  // folders ignore everything else they carry

    const PlaylistItem& clip = rows[1];
    EXPECT_EQ(clip.id, QUuid::fromString(QStringLiteral("1B2C3D4E-5F60-4718-A9B0-C1D2E3F40516")));
    EXPECT_EQ(clip.groupID, folder.id);
    // A negative in frame is kept, not raised to 0.
    EXPECT_EQ(clip.inFrame, -3);
    EXPECT_EQ(clip.outFrame, 1700);
    ASSERT_EQ(clip.bookmarks.size(), 1);
    EXPECT_EQ(clip.bookmarks.first().note, "Cue lights");
    EXPECT_TRUE(clip.startInBlack && clip.isLooping && clip.autoplayFirst && clip.audioLinkedToPrev && clip.clipMuted);
    EXPECT_EQ(clip.gainDB, -4.5);
    EXPECT_EQ(clip.transitionType, TransitionType::slide);
    EXPECT_EQ(clip.transitionSeconds, 2.5);
    EXPECT_EQ(clip.transitionDirection, TransitionDirection::up);
    EXPECT_EQ(clip.transitionColorHex, "FF0000");
    EXPECT_EQ(clip.ftbOutSeconds, 1.25);
    EXPECT_EQ(clip.triggerTC, "01:00:00;00");
    EXPECT_EQ(clip.fileInfo.startFrame, 107892);
    EXPECT_TRUE(clip.fileInfo.dropFrame && clip.fileInfo.hasAlpha);

    const PlaylistItem& web = rows[2];
    EXPECT_EQ(web.kind, PlaylistItemKind::web);
    EXPECT_EQ(web.webURLString, "https://scores.example.org/live?x=1");
    // A web row takes its name from the host of its address and its url from its own id; the
    // address itself stays in webURLString.
    EXPECT_EQ(web.displayName, PlaylistItem::webHost("https://scores.example.org/live?x=1"));
    EXPECT_EQ(web.url, PlaylistItem::webRowURL(web.id));
    EXPECT_EQ(web.transitionColorHex, "00FF00");
    EXPECT_TRUE(web.fileInfoVersion.isEmpty());
    EXPECT_FALSE(web.groupID);
}

// An unknown text in an optional key falls back to the default, unlike a value of the wrong type,
// which fails the whole document (see BrokenDocumentsFailWholeWithAReason).
TEST(ProjectFileRead, UnknownTextsAndNullsFallBackToDefaults) {
    const ProjectFile file = decoded("unknown-texts.orvelo");
    EXPECT_FALSE(file.settings);
    const QList<PlaylistItem> rows = ProjectManager::buildItems(file);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].kind, PlaylistItemKind::clip);
    EXPECT_EQ(rows[0].transitionType, TransitionType::none);
    EXPECT_EQ(rows[0].transitionDirection, TransitionDirection::left);
    EXPECT_EQ(rows[0].fileInfo.frameRate, 1.0);  // a missing movie saved at 0 fps
    EXPECT_FALSE(rows[0].triggerTC);
}

// Membership follows from the order of the rows: a folder opens, flagged rows below it join, and
// an unflagged row closes it, so the flag on row 3 finds nothing to join. Triggers are compared as
// texts: row 2 repeats the "01:00:00:00" of row 1 and loses it, while "01:00:00;00" on row 3
// differs by its semicolon and stays.
TEST(ProjectFileRead, FoldersAreJoinedByPositionAndTheFirstTriggerWins) {
    const QList<PlaylistItem> rows = ProjectManager::buildItems(decoded("folder-runs.zkproj"));
    ASSERT_EQ(rows.size(), 5);
    EXPECT_FALSE(rows[0].groupID);           // a folder never joins another
    EXPECT_EQ(rows[1].groupID, rows[0].id);  // member
    EXPECT_FALSE(rows[2].groupID);           // non-member closes the folder
    EXPECT_FALSE(rows[3].groupID);           // flagged, but no folder is open
    EXPECT_EQ(rows[1].triggerTC, "01:00:00:00");
    EXPECT_FALSE(rows[2].triggerTC);              // the same text again
    EXPECT_EQ(rows[3].triggerTC, "01:00:00;00");  // a different text
    // A web row without an address reads as an unavailable file at its placeholder path.
    EXPECT_EQ(rows[4].kind, PlaylistItemKind::clip);
    EXPECT_FALSE(rows[4].isAvailable());
}

// A text longer than any real value of its kind (a damaged or hostile document) is refused
// while the document is read: the project opens without it, and one log line names it.
TEST(ProjectFileRead, TextsLongerThanAnyRealValueAreLeftOut) {
    struct Case {
        const char* field;
        bool inClip;           // in the first clip, else in the document itself
        const char* inObject;  // a member object of the clip holding the field, or nothing
        QString longest;       // the longest text kept
        QString refused;       // one character more
        // The part of the log line after its fixed start; it counts characters even where the
        // limit is in bytes.
        const char* logged;
    };
    // Paths are limited in bytes. Both path texts below have 2049 characters, but the longest
    // takes 1 + 2047 * 2 + 1 = 4096 bytes and the refused one 1 + 2048 * 2 = 4097, so a reader
    // that counted characters could not tell them apart.
    const QString e = QStringLiteral("é");  // two bytes of UTF-8
    const Case cases[] = {
        {"name", false, nullptr, QString(4096, 'n'), QString(4097, 'n'), "project “name” (4097 characters)"},
        {"displayName", true, nullptr, QString(4096, 'd'), QString(4097, 'd'),
         "clip 1 “displayName” (4097 characters)"},
        {"filename", true, nullptr, QString(4096, 'f'), QString(4097, 'f'), "clip 1 “filename” (4097 characters)"},
        {"filePath", true, nullptr, "/" + e.repeated(2047) + "x", "/" + e.repeated(2048),
         "clip 1 “filePath” (2049 characters)"},
        {"triggerTC", true, nullptr, QString(65536, 't'), QString(65537, 't'), "clip 1 “triggerTC” (65537 characters)"},
        {"format", true, "fileInfo", QString(65536, 'c'), QString(65537, 'c'),
         "clip 1 file information “format” (65537 characters)"},
    };
    const QJsonObject base = QJsonDocument::fromJson(fixture("required-only.orvelo")).object();
    // Starts from a valid document and changes one field, so a refusal can only come from that
    // text. toObject() and toArray() return copies, so the changed inner object goes back into the
    // clip, the clip into the array and the array into the document; without these steps the
    // change would be lost.
    const auto withField = [&base](const Case& c, const QString& text) {
        QJsonObject document = base;
        if (!c.inClip) {
            document.insert(QLatin1String(c.field), text);
            return QJsonDocument(document).toJson();
        }
        QJsonArray clips = document.value("clips").toArray();
        QJsonObject clip = clips.first().toObject();
        if (c.inObject) {
            QJsonObject inner = clip.value(QLatin1String(c.inObject)).toObject();
            inner.insert(QLatin1String(c.field), text);
            clip.insert(QLatin1String(c.inObject), inner);
        } else {
            clip.insert(QLatin1String(c.field), text);
        }
        clips.replace(0, clip);
        document.insert("clips", clips);
        return QJsonDocument(document).toJson();
    };
    // Reads back the field that withField() set. The result is optional because triggerTC may be
    // unset. The last return serves the one case inside fileInfo, so a case for another field
    // needs its own branch here.
    const auto fieldOf = [](const Case& c, const ProjectFile& file) -> std::optional<QString> {
        if (!c.inClip) return file.name;
        const ProjectClip& clip = file.clips.first();
        const QLatin1String field(c.field);
        if (field == QLatin1String("displayName")) return clip.displayName;
        if (field == QLatin1String("filename")) return clip.filename;
        if (field == QLatin1String("filePath")) return clip.filePath;
        if (field == QLatin1String("triggerTC")) return clip.triggerTC;
        return clip.fileInfo.format;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // One recorder for both decodes: the kept text must log nothing, so the single line at the
        // end comes from the refused one.
        log::Recorder recorder;
        QString error;
        const auto kept = ProjectFile::decode(withField(c, c.longest), &error);
        ASSERT_TRUE(kept) << error.toStdString();
        EXPECT_EQ(fieldOf(c, *kept), c.longest);
        EXPECT_TRUE(recorder.lines().empty());

        const auto refused = ProjectFile::decode(withField(c, c.refused), &error);
        ASSERT_TRUE(refused) << error.toStdString();
        ASSERT_EQ(refused->clips.size(), 1);
        // A text left out may read back as unset or as empty; value_or() makes both count.
        EXPECT_TRUE(fieldOf(c, *refused).value_or(QString()).isEmpty());
        EXPECT_EQ(recorder.lines(),
                  std::vector<std::string>{std::string("Project fields longer than any real value were left out: ") +
                                           c.logged});
    }
}

TEST(ProjectFileRead, OverlongSettingTextsAndDeviceNamesAreLeftOut) {
    QJsonObject document = QJsonDocument::fromJson(fixture("required-only.orvelo")).object();
    // A setting holds its value under a key for its type: "s" for a text, "i" for a whole number.
    // The limit is 65536 characters for setting texts and 4096 for device names.
    const QJsonObject values{{"appSettings.keptText", QJsonObject{{"s", QString(65536, 'k')}}},
                             {"appSettings.hugeText", QJsonObject{{"s", QString(65537, 'h')}}},
                             {"appSettings.oscPort", QJsonObject{{"i", 9100}}}};
    const QJsonObject names{{"display:1", QString(4096, 'n')}, {"display:2", QString(4097, 'n')}};
    document.insert("settings", QJsonObject{{"values", values}, {"deviceNames", names}});

    log::Recorder recorder;
    QString error;
    const auto file = ProjectFile::decode(QJsonDocument(document).toJson(), &error);
    ASSERT_TRUE(file) << error.toStdString();
    ASSERT_TRUE(file->settings);
    // An overlong entry goes as a whole, key included, instead of staying with an empty text.
    EXPECT_EQ(file->settings->values.keys(), (QStringList{"appSettings.keptText", "appSettings.oscPort"}));
    EXPECT_EQ(file->settings->deviceNames.keys(), QStringList{"display:1"});
    EXPECT_EQ(recorder.lines(),
              std::vector<std::string>{"Project fields longer than any real value were left out: setting "
                                       "“appSettings.hugeText” (65537 characters), device name “display:2” (4097 "
                                       "characters)"});
}

TEST(ProjectFileRead, BrokenDocumentsFailWholeWithAReason) {
    struct Case {
        QByteArray text;
        const char* reason;
    };
    // Clips are counted from 1 in the messages, so the first array element is clip 1. An optional
    // key with a value of the wrong type fails the document too, and null in a required key counts
    // as missing.
    const Case cases[] = {
        {fixture("wrong-optional-type.orvelo"), "clip 1: “gainDB” is not a number"},
        {fixture("null-required.orvelo"), "clip 1: “filename” is missing"},
        {R"({"name":"x","createdDate":0,"modifiedDate":0})", "project: “clips” is missing"},
        {R"({"version":1,"name":"x","createdDate":0,"modifiedDate":0,"clips":[]})", "project: “version” is not a text"},
        {R"({"name":"x","createdDate":"today","modifiedDate":0,"clips":[]})", "project: “createdDate” is not a number"},
        {R"({"name":"x","createdDate":0,"modifiedDate":0,"clips":[7]})", "clip 1 is not an object"},
        {R"([])", "not a project document (no object at the top)"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(ProjectFile::decode(c.text, &error));
        EXPECT_EQ(error, QString::fromUtf8(c.reason));
    }
    QString error;
    EXPECT_FALSE(ProjectFile::decode("{\"name\": ", &error));
    EXPECT_TRUE(error.startsWith("not a project document ("));
    // An empty clip list is valid, and so is a document without "version".
    EXPECT_TRUE(ProjectFile::decode(R"({"name":"x","createdDate":0,"modifiedDate":0,"clips":[]})", &error));
}

TEST(ProjectFileWrite, OptionalKeysOnlyWhenTheyDifferFromTheirDefaults) {
    ProjectClip clip;
    // Given with braces and in lower case; the writer must put out upper case without braces, as
    // checked below.
    clip.id = QUuid::fromString(QStringLiteral("{6f1b7c1e-3d6a-4c25-9d64-2b8e8f0c1a11}"));
    clip.filename = "a.mov";
    clip.displayName = "A";
    clip.filePath = "/media/a.mov";
    clip.transitionType = TransitionType::crossfade;
    clip.transitionDirection = TransitionDirection::down;  // crossfade has no direction
    clip.transitionColor = "FF00FF";                       // nor a colour
    // A negative value is not written at all, so ftbInSeconds is missing from the keys below.
    clip.ftbInSeconds = -1.0;
    // 0 is a set frame and differs from no frame, so it has to be written.
    clip.inFrame = 0;
    ProjectFile file{"Show", 0.0, 0.0, {clip}, ProjectSettings{}};
    QString error;
    const auto bytes = file.encode(&error);
    ASSERT_TRUE(bytes) << error.toStdString();
    EXPECT_FALSE(bytes->contains('\n'));
    const QJsonObject written = QJsonDocument::fromJson(*bytes).object()["clips"].toArray()[0].toObject();
    // QJsonObject lists its keys in sorted order. autoplayNext and isLooping are written although
    // this clip leaves them untouched.
    EXPECT_EQ(written.keys(), (QStringList{"autoplayNext", "displayName", "fileInfo", "filePath", "filename", "id",
                                           "inFrame", "isLooping", "transitionSeconds", "transitionType"}));
    EXPECT_EQ(written["id"].toString(), "6F1B7C1E-3D6A-4C25-9D64-2B8E8F0C1A11");
    EXPECT_FALSE(written["fileInfo"].toObject().contains("hasAlpha"));
}

TEST(ProjectFileWrite, NonFiniteNumbersFailTheWholeDocument) {
    ProjectClip clip;
    clip.displayName = "Opener";
    // JSON has no way to write NaN or infinity, so encode() must refuse instead of putting out a
    // document that reads back differently. The message names the clip by its display name.
    clip.gainDB = std::nan("");
    ProjectFile file{"Show", 0.0, 0.0, {clip}, std::nullopt};
    QString error;
    EXPECT_FALSE(file.encode(&error));
    EXPECT_EQ(error, "clip “Opener” gain is not a finite number");

    // With a finite gain again, the infinite setting is what makes the second encode() fail.
    file.clips[0].gainDB = 0;
    file.settings = ProjectSettings{{{"k", SettingValue::ofDouble(INFINITY)}}, {}};
    EXPECT_FALSE(file.encode(&error));
}

TEST(ProjectFileWrite, SixtyFourBitFramesRoundTripExactly) {
    ProjectClip clip;
    // Both values are beyond what a double holds exactly. Just above 2^60 doubles lie 256 apart,
    // so the +7 would vanish, and the largest 64-bit value would round up to 2^63, which no longer
    // fits; frames must therefore pass through the file as integers.
    clip.outFrame = (std::int64_t(1) << 60) + 7;
    clip.fileInfo.totalFrames = std::numeric_limits<std::int64_t>::max();
    ProjectFile file{"Long", 0.0, 0.0, {clip}, std::nullopt};
    QString error;
    const auto back = ProjectFile::decode(*file.encode(&error), &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->clips[0].outFrame, clip.outFrame);
    EXPECT_EQ(back->clips[0].fileInfo.totalFrames, clip.fileInfo.totalFrames);
}

}  // namespace
}  // namespace orvelo
