/*
 * Turns rows into a digest by encoding them the way a project document does, dropping the fields
 * that must not count, and hashing the remaining JSON. Live playlist items are first converted to
 * document clips, so both kinds of input pass through the same steps and their digests can be
 * compared.
 */
#include "sync/mirror/MirrorRowKey.h"

#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvelo {
namespace {

// The clips as the document encodes them; Qt writes object members in sorted key order.
std::optional<QJsonArray> encodedClips(const QList<ProjectClip>& clips) {
    // The carrier exists only to reuse the document's own encoder; of its output just the "clips"
    // array is read back.
    ProjectFile carrier;
    carrier.clips = clips;
    const std::optional<QByteArray> encoded = carrier.encode(nullptr);
    if (!encoded) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*encoded, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonValue list = document.object().value(QLatin1String("clips"));
    if (!list.isArray()) return std::nullopt;
    return list.toArray();
}

}  // namespace

std::optional<QByteArray> settingsKey(const QList<ProjectClip>& clips) {
    const std::optional<QJsonArray> encoded = encodedClips(clips);
    if (!encoded) return std::nullopt;
    QJsonArray compared;
    for (const QJsonValue& value : *encoded) {
        if (!value.isObject()) return std::nullopt;
        QJsonObject clip = value.toObject();
        clip.remove(QLatin1String("fileInfo"));
        // Other kinds keep their path and name in the digest, so a file row pointed at another
        // file gets a new key.
        if (!clip.isEmpty() && clip.value(QLatin1String("kind")) == QJsonValue(QStringLiteral("folder"))) {
            clip.remove(QLatin1String("filePath"));
            clip.remove(QLatin1String("filename"));
        }
        compared.append(clip);
    }
    // The array keeps the row order, so swapping two different rows changes the digest. The
    // compact form leaves layout whitespace out of the hash.
    return QCryptographicHash::hash(QJsonDocument(compared).toJson(QJsonDocument::Compact), QCryptographicHash::Sha256);
}

std::optional<QByteArray> rowsKey(const PlaylistManager& playlist) {
    QList<ProjectClip> clips;
    clips.reserve(playlist.items().size());
    for (const PlaylistItem& item : playlist.items()) clips.append(ProjectManager::projectClip(item));
    return settingsKey(clips);
}

}  // namespace orvelo
