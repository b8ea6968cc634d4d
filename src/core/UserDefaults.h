#pragma once

// The application's typed key-value store: one JSON file in the user's config folder.
// Every value keeps its type (flag, 64-bit integer, real, text, list, bytes) because the
// settings' load rules depend on it ("only a stored flag counts"). Writes change the
// in-memory store at once; after the next main-loop turn the file follows atomically on a
// thread of the store's own, so a busy disk never holds up the window (a setting written as
// play starts).
// Safe to read and write from any thread; keyWritten is emitted on the writer's thread.
//
// Two copies of the program (a Primary and its Backup on one machine) share the file: a
// save writes only the keys this copy changed over what the file holds then, under a lock
// on the folder, and takes up what the other copy saved, so neither drops the other's keys.

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <mutex>
#include <optional>

namespace orvelo {

class SaveWorker;

class UserDefaults : public QObject {
    Q_OBJECT
public:
    // Loads the file at the path. A file that cannot be read is kept aside under a new
    // name, one log line (and loadNotice()) says so, and the store starts empty.
    explicit UserDefaults(QString filePath, QObject* parent = nullptr);
    ~UserDefaults() override;

    // The application's store: "settings.json" in the user's config folder.
    static UserDefaults& standard();
    static QString standardFilePath();

    const QString& filePath() const { return filePath_; }

    // What the load logged when it could not take the file as it found it (kept aside, or
    // entries dropped), for the operator's eyes as well: settings are back at their defaults.
    const std::optional<QString>& loadNotice() const { return loadNotice_; }

    // The stored value, or nothing. Its type is one of bool, qlonglong, double, QString,
    // QVariantList or QByteArray.
    std::optional<QVariant> object(const QString& key) const;
    bool contains(const QString& key) const { return object(key).has_value(); }

    // Typed reads. A value of another kind converts where that is unambiguous (a number
    // read as a flag is true when not zero; a text of exact decimal digits reads as a
    // number); otherwise the read gives false, 0, 0.0 or nothing.
    bool boolValue(const QString& key) const;
    qint64 integerValue(const QString& key) const;
    double doubleValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QVariantList> arrayValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;
    // The text as the file holds it now, for a key that the other copy of the program writes:
    // its latest save counts at once, not from this copy's next save. A value written here and
    // not saved yet wins; without a readable file, the value in memory.
    std::optional<QString> savedStringValue(const QString& key) const;

    void setBool(const QString& key, bool value);
    void setInteger(const QString& key, qint64 value);
    void setDouble(const QString& key, double value);
    void setString(const QString& key, const QString& value);
    // Elements must themselves be storable values.
    void setArray(const QString& key, const QVariantList& value);
    void setData(const QString& key, const QByteArray& value);
    // Any storable value: bool, qlonglong, double, QString, QVariantList or QByteArray.
    void setValue(const QString& key, const QVariant& value) { store(key, value); }
    void remove(const QString& key);

    // Writes this copy's changes into the file now, after a save already running; false (with
    // a log line) when it cannot be written. Called at quit and by the destructor, so that the
    // last write is on disk when the program ends. The file never grows past what the load
    // reads: a value that would take it there is not saved, one log line names its key, and
    // the previous value comes back in memory too.
    bool flush();

signals:
    // After every write or removal, also when the value did not change.
    void keyWritten(const QString& key);

private:
    // A save's changes by key: the value written, or nothing for a removal.
    using Changes = QHash<QString, std::optional<QVariant>>;

    void store(const QString& key, std::optional<QVariant> value);
    void load();
    // Gives the line it logged.
    QString keepUnreadableFileAside(const QString& reason);
    // What the file holds now, as its entries; this copy's values but the changes when there
    // is no file or it cannot be read (kept aside), nothing when it may not be written.
    std::optional<QJsonObject> entriesToSaveOver(const Changes& changes);
    QJsonObject encodedValuesBut(const Changes& changes) const;
    // The file's text once the changes are in `entries`; a change that would take the file
    // past the size its load reads is left out there, with one log line naming its key.
    std::optional<QByteArray> textWithChanges(QJsonObject& entries, const Changes& changes) const;
    void takeUpSavedEntries(const QJsonObject& entries);

    const QString filePath_;
    // Written by the load only, before any other thread can read it.
    std::optional<QString> loadNotice_;
    mutable std::mutex mutex_;
    QHash<QString, QVariant> values_;
    // Keys written or removed here since the last save.
    QSet<QString> unsaved_;
    bool saveQueued_ = false;
    // False after the file could neither be read nor moved aside: writing would destroy it.
    bool persistenceAllowed_ = true;
    bool lastWriteFailed_ = false;
    // Last, so that it stops before the rest goes.
    std::unique_ptr<SaveWorker> saver_;
};

}  // namespace orvelo
