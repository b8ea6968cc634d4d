#include "sync/media/MirrorMap.h"

#include "core/AtomicFileWrite.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvelo::media {
namespace {

// Far above the map of any real show (one short line per clip).
constexpr qint64 kMaxMirrorMapBytes = 16 * 1024 * 1024;

}  // namespace

MirrorMap readMirrorMap(const QString& root) {
    QFile file(QDir(root).filePath(kMirrorMapName));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxMirrorMapBytes) return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.read(kMaxMirrorMapBytes), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return {};
    MirrorMap map;
    const QJsonObject object = document.object();
    for (auto member = object.begin(); member != object.end(); ++member) {
        if (!member.value().isString()) return {};
        map.insert(member.key(), member.value().toString());
    }
    return map;
}

void saveMirrorMap(const MirrorMap& map, const QString& root) {
    QJsonObject object;
    for (auto entry = map.constBegin(); entry != map.constEnd(); ++entry) object.insert(entry.key(), entry.value());
    // A map that cannot be written now is written whole again by the next pass.
    writeFileAtomically(QDir(root).filePath(kMirrorMapName), QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace orvelo::media
