#include "sync/mirror/MirrorRemap.h"

#include "model/UuidText.h"
#include "sync/mirror/PathContainment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvelo {
namespace {

const QString kMirrorMapName = QStringLiteral("mirror-map.json");
// Far above the map of any real show (one short line per clip).
constexpr qint64 kMaxMirrorMapBytes = 16 * 1024 * 1024;

// Clip identifier text → path; empty when the file is missing, too large, or not one JSON
// object of texts.
QHash<QString, QString> readMirrorMap(const QString& root) {
    QFile file(QDir(root).filePath(kMirrorMapName));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxMirrorMapBytes) return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.read(kMaxMirrorMapBytes), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return {};
    QHash<QString, QString> map;
    const QJsonObject object = document.object();
    for (auto member = object.begin(); member != object.end(); ++member) {
        if (!member.value().isString()) return {};
        map.insert(member.key(), member.value().toString());
    }
    return map;
}

bool keepsItsPath(const ProjectClip& clip) {
    if (clip.kind == QLatin1String("folder")) return true;
    return clip.kind == QLatin1String("web") && clip.webURL && !clip.webURL->isEmpty();
}

// `relative` joined to the root, or nothing when it would lead out of the root.
std::optional<QString> insideRoot(const QString& root, const QString& relative) {
    const QString joined = QDir(root).filePath(relative);
    if (!isBelowFolder(joined, root)) return std::nullopt;
    return joined;
}

QString remappedPath(const ProjectClip& clip, const QHash<QString, QString>& map, const QString& root) {
    const auto entry = map.constFind(uuidText(clip.id));
    if (entry != map.constEnd()) {
        // The map is this machine's own record of where it found the file.
        if (entry->startsWith(QLatin1Char('/'))) return *entry;
        if (const auto joined = insideRoot(root, *entry)) return *joined;
    }
    const QString name = QFileInfo(clip.filename).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return {};
    return insideRoot(root, name).value_or(QString());
}

}  // namespace

ProjectFile remapPaths(const ProjectFile& document, const QString& mirrorRoot) {
    const QHash<QString, QString> map = readMirrorMap(mirrorRoot);
    ProjectFile remapped = document;
    for (ProjectClip& clip : remapped.clips)
        if (!keepsItsPath(clip)) clip.filePath = remappedPath(clip, map, mirrorRoot);
    return remapped;
}

}  // namespace orvelo
