/*
 * Turns a project into compact JSON and back. Both directions collect the first problem in a local
 * text and return nullopt if there is one, so a caller gets either a whole project or a reason. On
 * writing, a guard checks the floating-point fields of clips, file information and dates, and many
 * fields are left out at their default; the reading side supplies those defaults, so the two must
 * be changed together. Overlong fields are a milder case: they are gathered in a list and logged
 * while the project still loads.
 */
#include "model/ProjectFile.h"

#include "log/Log.h"
#include "model/JsonFieldReader.h"
#include "model/ProjectSettingTexts.h"
#include "model/UuidText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace orvelo {
namespace {

// Added to Unix seconds to get reference seconds: Unix time 978307200 becomes 0, and earlier times
// become negative.
constexpr double kUnixEpochInReferenceSeconds = -978307200.0;

// Collects the first number that JSON cannot hold, so the save fails with a clear reason.
class NumberGuard {
public:
    // The text is borrowed and must outlive the guard; a text that is already filled counts as
    // failed.
    explicit NumberGuard(QString* error) : error_(error) {}
    double operator()(double value, const QString& where) {
        // Only the first reason is kept. The 0.0 returned for a bad value merely lets encoding run
        // on, as encode drops the document once a reason is set.
        if (!std::isfinite(value) && error_ && error_->isEmpty())
            *error_ = QStringLiteral("%1 is not a finite number").arg(where);
        return std::isfinite(value) ? value : 0.0;
    }
    bool failed() const { return error_ && !error_->isEmpty(); }

private:
    QString* error_;
};

QJsonObject encodeFileInfo(const ProjectFileInfo& info, NumberGuard& number, const QString& where) {
    QJsonObject object{
        {"width", qint64(info.width)},
        {"height", qint64(info.height)},
        {"frameRate", number(info.frameRate, where + QStringLiteral(" frame rate"))},
        {"duration", number(info.duration, where + QStringLiteral(" duration"))},
        {"format", info.format},
        {"containerFormat", info.containerFormat},
        {"pixelFormat", info.pixelFormat},
        {"hasAudio", info.hasAudio},
        {"audioChannels", qint64(info.audioChannels)},
        {"audioSampleRate", number(info.audioSampleRate, where + QStringLiteral(" audio sample rate"))},
        {"totalFrames", qint64(info.totalFrames)},
        {"startFrame", qint64(info.startFrame)},
        {"dropFrame", info.dropFrame},
    };
    // Written only when set; decodeFileInfo reads it as an optional flag.
    if (info.hasAlpha) object.insert("hasAlpha", true);
    return object;
}

QJsonObject encodeClip(const ProjectClip& clip, NumberGuard& number) {
    // Errors on saving name the clip by its display name; decodeClip uses the position instead, as
    // the name may be the very field that cannot be read.
    const QString where = QStringLiteral("clip “%1”").arg(clip.displayName);
    QJsonObject object{
        {"id", uuidText(clip.id)},
        {"filename", clip.filename},
        {"displayName", clip.displayName},
        {"filePath", clip.filePath},
        {"isLooping", clip.isLooping},
        {"autoplayNext", clip.autoplayNext},
        {"fileInfo", encodeFileInfo(clip.fileInfo, number, where)},
    };
    // Only true is written, so a flag that is off takes no room in the file. Each key used here
    // must be read with optionalFlag in decodeClip.
    const auto flag = [&](const char* key, bool value) {
        if (value) object.insert(QLatin1String(key), true);
    };
    // Tests whether a value is present, not whether it is nonzero: an in point at frame 0 is
    // written and stays distinct from having none.
    if (clip.inFrame) object.insert("inFrame", qint64(*clip.inFrame));
    if (clip.outFrame) object.insert("outFrame", qint64(*clip.outFrame));
    if (!clip.bookmarks.isEmpty()) {
        QJsonArray bookmarks;
        for (const TimecodeBookmark& bookmark : clip.bookmarks) bookmarks.append(toJson(bookmark));
        object.insert("bookmarks", bookmarks);
    }
    flag("startInBlack", clip.startInBlack);
    // A gain of 0.0 is left out, and decodeClip puts 0.0 back for a missing key.
    if (clip.gainDB != 0.0 || !std::isfinite(clip.gainDB))
        object.insert("gainDB", number(clip.gainDB, where + QStringLiteral(" gain")));
    if (clip.kind) object.insert("kind", *clip.kind);
    flag("isMemberOfPrecedingFolder", clip.isMemberOfPrecedingFolder);
    flag("isCollapsed", clip.isCollapsed);
    flag("autoplayFirst", clip.autoplayFirst);
    // Without a transition the whole group is left out, so a length or colour set on such a clip
    // is not kept: it reads back as 1.0 second and "000000".
    if (clip.transitionType != TransitionType::none) {
        object.insert("transitionType", toText(clip.transitionType));
        object.insert("transitionSeconds",
                      number(clip.transitionSeconds, where + QStringLiteral(" transition length")));
        if (usesDirection(clip.transitionType)) object.insert("transitionDirection", toText(clip.transitionDirection));
        if (clip.transitionType == TransitionType::dipToColor) object.insert("transitionColor", clip.transitionColor);
    }
    flag("audioLinkedToPrev", clip.audioLinkedToPrev);
    flag("clipMuted", clip.clipMuted);
    // Written as a negated test so that NaN, for which every comparison is false, still reaches
    // the guard and stops the save; a plain "> 0.0" would drop it silently. Zero and negative
    // lengths are left out.
    if (!(clip.ftbInSeconds <= 0.0))
        object.insert("ftbInSeconds", number(clip.ftbInSeconds, where + QStringLiteral(" fade from black")));
    if (!(clip.ftbOutSeconds <= 0.0))
        object.insert("ftbOutSeconds", number(clip.ftbOutSeconds, where + QStringLiteral(" fade to black")));
    if (clip.triggerTC) object.insert("triggerTC", *clip.triggerTC);
    if (clip.webURL) object.insert("webURL", *clip.webURL);
    return object;
}

// Shares error and refused with the clip's own reader, so a problem in this nested object counts
// against the whole project.
ProjectFileInfo decodeFileInfo(const QJsonObject& object, const QString& where, QString* error, QStringList* refused) {
    JsonFieldReader read(object, where + QStringLiteral(" file information"), error, refused);
    ProjectFileInfo info;
    info.width = read.requiredInteger("width");
    info.height = read.requiredInteger("height");
    info.frameRate = read.requiredNumber("frameRate");
    info.duration = read.requiredNumber("duration");
    info.format = read.requiredString("format");
    info.containerFormat = read.requiredString("containerFormat");
    info.pixelFormat = read.requiredString("pixelFormat");
    info.hasAudio = read.requiredBool("hasAudio");
    info.audioChannels = read.requiredInteger("audioChannels");
    info.audioSampleRate = read.requiredNumber("audioSampleRate");
    info.totalFrames = read.requiredInteger("totalFrames");
    // These last three fields may be missing; a missing start frame counts as frame 0.
    info.startFrame = read.optionalInteger("startFrame").value_or(0);
    info.dropFrame = read.optionalFlag("dropFrame");
    info.hasAlpha = read.optionalFlag("hasAlpha");
    return info;
}

// One unreadable bookmark empties the list and sets the error, which makes decode refuse the
// project. The error pointer is used unchecked and must not be null.
QList<TimecodeBookmark> decodeBookmarks(const QJsonArray& array, const QString& where, QString* error) {
    QList<TimecodeBookmark> bookmarks;
    for (qsizetype index = 0; index < array.size(); ++index) {
        const QJsonValue value = array.at(index);
        const auto bookmark = value.isObject() ? bookmarkFromJson(value.toObject()) : std::nullopt;
        if (!bookmark) {
            // An earlier reason is kept. Positions are counted from 1 in the message, so the entry
            // at index 0 is reported as bookmark 1.
            if (error->isEmpty()) *error = QStringLiteral("%1: bookmark %2 is not readable").arg(where).arg(index + 1);
            return {};
        }
        bookmarks.append(*bookmark);
    }
    return bookmarks;
}

// Does not stop at the first field that fails: the partly filled clip is returned, and decode
// throws it away together with the file once error holds a reason.
ProjectClip decodeClip(const QJsonValue& value, qsizetype index, QString* error, QStringList* refused) {
    const QString where = QStringLiteral("clip %1").arg(index + 1);
    if (!value.isObject()) {
        if (error->isEmpty()) *error = where + QStringLiteral(" is not an object");
        return {};
    }
    JsonFieldReader read(value.toObject(), where, error, refused);
    ProjectClip clip;
    clip.id = read.requiredUuid("id");
    clip.filename = read.requiredString("filename", TextKind::name);
    clip.displayName = read.requiredString("displayName", TextKind::name);
    clip.filePath = read.requiredString("filePath", TextKind::path);
    clip.isLooping = read.requiredBool("isLooping");
    clip.autoplayNext = read.requiredBool("autoplayNext");
    const QJsonObject fileInfo = read.requiredObject("fileInfo");
    // The nested object is decoded only while the reader reports no failure; the bookmarks below
    // follow the same rule.
    if (!read.failed()) clip.fileInfo = decodeFileInfo(fileInfo, where, error, refused);
    clip.inFrame = read.optionalInteger("inFrame");
    clip.outFrame = read.optionalInteger("outFrame");
    if (const auto bookmarks = read.optionalArray("bookmarks"); bookmarks && !read.failed())
        clip.bookmarks = decodeBookmarks(*bookmarks, where, error);
    clip.startInBlack = read.optionalFlag("startInBlack");
    clip.gainDB = read.optionalNumber("gainDB").value_or(0.0);
    // Kept as text and not mapped to PlaylistItemKind here, so a kind this build does not know is
    // not replaced by a default at this point.
    clip.kind = read.optionalString("kind");
    clip.isMemberOfPrecedingFolder = read.optionalFlag("isMemberOfPrecedingFolder");
    clip.isCollapsed = read.optionalFlag("isCollapsed");
    clip.autoplayFirst = read.optionalFlag("autoplayFirst");
    // Unknown enumeration texts fall back to their defaults: a newer build may add cases.
    if (const auto type = read.optionalString("transitionType"))
        clip.transitionType = transitionTypeFromText(*type).value_or(TransitionType::none);
    // This default and the ones below stand in for what encodeClip leaves out. Changing one alters
    // how existing files without that key are read.
    clip.transitionSeconds = read.optionalNumber("transitionSeconds").value_or(1.0);
    if (const auto direction = read.optionalString("transitionDirection"))
        clip.transitionDirection = transitionDirectionFromText(*direction).value_or(TransitionDirection::left);
    clip.transitionColor = read.optionalString("transitionColor").value_or(QStringLiteral("000000"));
    clip.audioLinkedToPrev = read.optionalFlag("audioLinkedToPrev");
    clip.clipMuted = read.optionalFlag("clipMuted");
    clip.ftbInSeconds = read.optionalNumber("ftbInSeconds").value_or(0.0);
    clip.ftbOutSeconds = read.optionalNumber("ftbOutSeconds").value_or(0.0);
    clip.triggerTC = read.optionalString("triggerTC");
    clip.webURL = read.optionalString("webURL");
    return clip;
}

}  // namespace

double secondsSinceReferenceDate(std::int64_t millisecondsSinceUnixEpoch) {
    // Dividing as a double keeps the milliseconds: 978307201500 becomes 978307201.5 and then 1.5.
    return double(millisecondsSinceUnixEpoch) / 1000.0 + kUnixEpochInReferenceSeconds;
}

std::optional<QByteArray> ProjectFile::encode(QString* error) const {
    QString reason;
    // The guard writes to the local text and not to the caller's pointer, so a bad number stops
    // the save even when error is null.
    NumberGuard number(&reason);
    QJsonArray encodedClips;
    // Clips are encoded before the dates, so with several bad numbers the reason names one in a
    // clip first.
    for (const ProjectClip& clip : clips) encodedClips.append(encodeClip(clip, number));
    QJsonObject document{
        {"version", QStringLiteral("1.0")},
        {"name", name},
        {"createdDate", number(createdDate, QStringLiteral("the creation date"))},
        {"modifiedDate", number(modifiedDate, QStringLiteral("the modification date"))},
        {"clips", encodedClips},
    };
    if (settings) {
        const auto encodedSettings = settings->toJson();
        // A reason found earlier is kept; the settings only supply one when clips and dates
        // passed.
        if (!encodedSettings && reason.isEmpty()) reason = QStringLiteral("a setting is not a finite number");
        if (encodedSettings) document.insert("settings", *encodedSettings);
    }
    if (number.failed() || !reason.isEmpty()) {
        if (error) *error = reason;
        return std::nullopt;
    }
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

// The reason is empty as long as all is well, and each stage runs on that condition. The caller's
// error is written only on failure.
std::optional<ProjectFile> ProjectFile::decode(const QByteArray& json, QString* error) {
    QString reason;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        reason = QStringLiteral("not a project document (%1 at byte %2)")
                     .arg(parseError.errorString())
                     .arg(parseError.offset);
    } else if (!document.isObject()) {
        reason = QStringLiteral("not a project document (no object at the top)");
    }
    ProjectFile file;
    QStringList refused;
    if (reason.isEmpty()) {
        const QJsonObject object = document.object();
        JsonFieldReader read(object, QStringLiteral("project"), &reason, &refused);
        // The result is not used: no version is compared here, so the version number alone does
        // not decide how the file is read.
        read.optionalString("version");
        file.name = read.requiredString("name", TextKind::name);
        file.createdDate = read.requiredNumber("createdDate");
        file.modifiedDate = read.requiredNumber("modifiedDate");
        const QJsonArray clips = read.requiredArray("clips");
        // Stops after the first clip that sets a reason, since the file is refused by then.
        for (qsizetype index = 0; index < clips.size() && reason.isEmpty(); ++index)
            file.clips.append(decodeClip(clips.at(index), index, &reason, &refused));
        // The settings pass through the length filter before they are parsed, and what it refuses
        // joins the same list as the clips' fields.
        file.settings =
            ProjectSettings::fromJson(withoutOverlongSettingTexts(object.value(QLatin1String("settings")), &refused));
    }
    if (!reason.isEmpty()) {
        if (error) *error = reason;
        return std::nullopt;
    }
    // Reached only when the project loads. The refused fields go into a single log entry, and the
    // caller is not told of them through error.
    if (!refused.isEmpty()) {
        log::untagged(QStringLiteral("Project fields longer than any real value were left out: %1")
                          .arg(refused.join(QStringLiteral(", ")))
                          .toStdString());
    }
    return file;
}

}  // namespace orvelo
