/*
 * Turns the settings into JSON text within the size bound, undoing changes where it must. Each
 * changed key is measured by itself, before and after, and those that grew are put back from the
 * largest growth down. The text is made anew after each one, so the undoing stops as soon as the
 * rest fits.
 */
#include "core/SettingsFileText.h"

#include <QJsonDocument>

#include <algorithm>
#include <utility>
#include <vector>

namespace orvelo::settings_file {
namespace {

// What one entry takes in the compact text.
qint64 compactSize(const QString& key, const QJsonValue& value) {
    // An absent entry takes no room, so a new key counts as growth by its full size and a removed
    // one as shrinkage.
    if (value.isUndefined()) return 0;
    return QJsonDocument(QJsonObject{{key, value}}).toJson(QJsonDocument::Compact).size();
}

// The changed keys that made the text longer, the one that grew it most first.
QStringList keysByGrowth(const QJsonObject& entries, const QHash<QString, QJsonValue>& previous) {
    std::vector<std::pair<qint64, QString>> grown;
    for (auto before = previous.constBegin(); before != previous.constEnd(); ++before) {
        // For a key present both times the braces cancel out: {"a":1} takes 7 bytes and {"a":100}
        // takes 9, a growth of 2.
        const qint64 growth =
            compactSize(before.key(), entries.value(before.key())) - compactSize(before.key(), before.value());
        if (growth > 0) grown.emplace_back(growth, before.key());
    }
    std::sort(grown.begin(), grown.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList keys;
    for (const auto& [growth, key] : grown) keys.append(key);
    return keys;
}

}  // namespace

std::optional<QByteArray> text(const QJsonObject& entries) {
    const QJsonDocument document(entries);
    for (const auto format : {QJsonDocument::Indented, QJsonDocument::Compact}) {
        QByteArray bytes = document.toJson(format);
        if (bytes.size() <= kLargestSize) return bytes;
    }
    return std::nullopt;
}

std::optional<QByteArray> fittingText(QJsonObject& entries, const QHash<QString, QJsonValue>& previous,
                                      QStringList& refused) {
    std::optional<QByteArray> bytes = text(entries);
    if (bytes) return bytes;
    for (const QString& key : keysByGrowth(entries, previous)) {
        const QJsonValue before = previous.value(key);
        if (before.isUndefined())
            entries.remove(key);
        else
            entries.insert(key, before);
        refused.append(key);
        bytes = text(entries);
        if (bytes) return bytes;
    }
    return std::nullopt;
}

}  // namespace orvelo::settings_file
