#pragma once

// The settings file's text and the one bound on its size, which the load and the save both
// keep: a file the program writes is always one its next start reads back.

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvelo::settings_file {

// The settings take a few kilobytes; a file far larger is not the store's, and reading it
// would take its size in memory twice over (bytes and parse).
inline constexpr qint64 kLargestSize = 8 * 1024 * 1024;

// The text of `entries`: indented for a reader while that fits the bound, compact when only
// that fits, nothing when neither does.
std::optional<QByteArray> text(const QJsonObject& entries);

// The text of `entries` after a save's changes, `previous` holding each changed key's entry
// from before (undefined where it had none). While the text does not fit, the change that
// grew it most is put back, and its key goes into `refused`; nothing when even the entries
// without any growing change do not fit.
std::optional<QByteArray> fittingText(QJsonObject& entries, const QHash<QString, QJsonValue>& previous,
                                      QStringList& refused);

}  // namespace orvelo::settings_file
