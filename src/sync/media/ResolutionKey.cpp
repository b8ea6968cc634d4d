/*
 * Hashes one text line per manifest file under three heading lines; sorting the file lines first
 * makes the key independent of the manifest's order.
 */
#include "sync/media/ResolutionKey.h"

#include <QByteArrayList>
#include <QCryptographicHash>

#include <algorithm>

namespace orvelo::media {

QByteArray resolutionKey(const SyncMessage::MediaManifest& manifest, const QString& root, const MirrorMap& map,
                         const QSet<QString>& present, const QString& localShowFolder) {
    QByteArrayList lines;
    lines.reserve(qsizetype(manifest.files.size()));
    for (const SyncMessage::MediaManifest::MediaFile& file : manifest.files) {
        // The whole fp goes in, so a new modification time alone changes the key. A file "u1" of
        // 10 bytes with fp "ab:5", unmapped and missing, gives "u1|10|ab:5|-|0".
        const QString line = file.uuid + QLatin1Char('|') + QString::number(file.size) + QLatin1Char('|') + file.fp +
                             QLatin1Char('|') + map.value(file.uuid, QStringLiteral("-")) + QLatin1Char('|') +
                             (present.contains(file.uuid) ? QLatin1Char('1') : QLatin1Char('0'));
        lines.append(line.toUtf8());
    }
    // UTF-8 bytes sort in the order of their characters.
    std::sort(lines.begin(), lines.end());
    // An empty show folder still keeps its own line.
    const QByteArray text = manifest.projectName.toUtf8() + '\n' + root.toUtf8() + '\n' + localShowFolder.toUtf8() +
                            '\n' + lines.join('\n');
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256);
}

}  // namespace orvelo::media
