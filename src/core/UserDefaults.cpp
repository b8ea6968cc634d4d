#include "core/UserDefaults.h"

#include "core/AtomicFileWrite.h"
#include "core/BoundedFileRead.h"
#include "core/FolderLock.h"
#include "core/SaveWorker.h"
#include "core/SettingsFileText.h"
#include "core/StrictInteger.h"
#include "core/UserDefaultsCoding.h"
#include "log/Log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cerrno>
#include <cmath>

namespace orvelo {
namespace {

constexpr auto kSettingsLogTag = "SETTINGS";

void logLine(const QString& message) { log::line(kSettingsLogTag, message.toStdString()); }

// A name beside the file that no earlier copy holds: two unreadable loads within the
// same second must not meet on one name, since neither copy nor rename overwrites.
QString asideName(const QString& filePath) {
    const QString stamped = filePath + QStringLiteral(".unreadable-") +
                            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = stamped;
    for (int counter = 2; QFileInfo::exists(name); ++counter) name = stamped + QStringLiteral("-%1").arg(counter);
    return name;
}

// Plain ints and string lists arrive from callers; the store keeps 64-bit integers and
// variant lists only, so that every value has one stored form.
QVariant normalized(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::Short: return QVariant(value.toLongLong());
    case QMetaType::QStringList: {
        QVariantList elements;
        for (const QString& text : value.toStringList()) elements.append(text);
        return elements;
    }
    case QMetaType::QVariantList: {
        QVariantList elements;
        for (const QVariant& element : value.toList()) elements.append(normalized(element));
        return elements;
    }
    default: return value;
    }
}

// Held across a whole save, outside the store's own mutex, which guards its values. Saves
// are rare and short, so the program's stores share it.
std::mutex& saveMutex() {
    static std::mutex mutex;
    return mutex;
}

enum class SettingsFile { absent, read, unreadable };

QString largestSizeText() { return QStringLiteral("%1 MiB").arg(settings_file::kLargestSize / (1024 * 1024)); }

// The file's entries; `problem` says why a file that is there cannot be read.
SettingsFile readSettingsFile(const QString& path, QJsonObject& entries, QString& problem) {
    // Opening never waits: a FIFO in the file's place would hold the start for good.
    BoundedFileReadProblem readProblem;
    const std::optional<QByteArray> bytes = readBoundedRegularFile(path, settings_file::kLargestSize, readProblem);
    // A dangling link counts as no file too: the next save puts one in its place.
    if (!bytes && (readProblem.error == ENOENT || readProblem.error == ENOTDIR)) return SettingsFile::absent;
    if (!bytes) {
        problem = readProblem.text;
        return SettingsFile::unreadable;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        problem = parseError.errorString();
        return SettingsFile::unreadable;
    }
    if (!document.isObject()) {
        problem = QStringLiteral("not a settings object");
        return SettingsFile::unreadable;
    }
    entries = document.object();
    return SettingsFile::read;
}

std::optional<double> parseDouble(const QString& text) {
    if (text.isEmpty() || text.trimmed() != text) return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// A stored value read as text: texts as they are, numbers in decimal, anything else nothing.
std::optional<QString> textOf(const std::optional<QVariant>& value) {
    if (!value) return std::nullopt;
    switch (value->typeId()) {
    case QMetaType::QString: return value->toString();
    case QMetaType::LongLong: return QString::number(value->toLongLong());
    case QMetaType::Double: return QString::number(value->toDouble(), 'g', 17);
    default: return std::nullopt;
    }
}

}  // namespace

UserDefaults::UserDefaults(QString filePath, QObject* parent)
    : QObject(parent), filePath_(std::move(filePath)), saver_(std::make_unique<SaveWorker>([this] { flush(); })) {
    load();
}

UserDefaults::~UserDefaults() {
    // The save running finishes first; what it did not take is written here.
    saver_.reset();
    flush();
}

QString UserDefaults::standardFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/orvelo/settings.json");
}

UserDefaults& UserDefaults::standard() {
    static UserDefaults defaults(standardFilePath());
    static const bool flushOnQuit = [] {
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, &defaults, [] { defaults.flush(); });
        return true;
    }();
    (void)flushOnQuit;
    return defaults;
}

void UserDefaults::load() {
    QJsonObject entries;
    QString problem;
    switch (readSettingsFile(filePath_, entries, problem)) {
    case SettingsFile::absent: return;
    case SettingsFile::unreadable: loadNotice_ = keepUnreadableFileAside(problem); return;
    case SettingsFile::read: break;
    }
    int unreadable = 0;
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        if (auto value = defaults_coding::decode(entry.value()))
            values_.insert(entry.key(), *value);
        else
            ++unreadable;
    }
    if (unreadable > 0) {
        // The rest is usable; keep a copy of the whole file so the dropped entries are not lost.
        const QString copy = asideName(filePath_);
        if (QFile::copy(filePath_, copy)) {
            loadNotice_ = QStringLiteral("ignored %1 unreadable entries in %2 (copy kept as %3)")
                              .arg(unreadable)
                              .arg(filePath_, copy);
        } else {
            // Saving now would drop those entries for good.
            persistenceAllowed_ = false;
            loadNotice_ = QStringLiteral(
                              "ignored %1 unreadable entries in %2 and could not keep a copy as %3: "
                              "changes will not be saved until the file is fixed or removed")
                              .arg(unreadable)
                              .arg(filePath_, copy);
        }
        logLine(*loadNotice_);
    }
}

QString UserDefaults::keepUnreadableFileAside(const QString& reason) {
    const QString aside = asideName(filePath_);
    QString notice;
    if (QFile::rename(filePath_, aside)) {
        notice = QStringLiteral("cannot read %1 (%2): starting from defaults; the file is kept as %3")
                     .arg(filePath_, reason, aside);
    } else {
        persistenceAllowed_ = false;
        notice = QStringLiteral(
                     "cannot read %1 (%2) nor move it aside: starting from defaults, and "
                     "changes will not be saved until the file is fixed or removed")
                     .arg(filePath_, reason);
    }
    logLine(notice);
    return notice;
}

std::optional<QVariant> UserDefaults::object(const QString& key) const {
    std::lock_guard lock(mutex_);
    const auto found = values_.constFind(key);
    if (found == values_.constEnd()) return std::nullopt;
    return *found;
}

bool UserDefaults::boolValue(const QString& key) const {
    const auto value = object(key);
    if (!value) return false;
    switch (value->typeId()) {
    case QMetaType::Bool: return value->toBool();
    case QMetaType::LongLong: return value->toLongLong() != 0;
    case QMetaType::Double: return value->toDouble() != 0.0;
    case QMetaType::QString: {
        const QString text = value->toString();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
            text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
            return true;
        const auto number = parseStrictInteger(text);
        return number && *number != 0;
    }
    default: return false;
    }
}

qint64 UserDefaults::integerValue(const QString& key) const {
    const auto value = object(key);
    if (!value) return 0;
    switch (value->typeId()) {
    case QMetaType::Bool: return value->toBool() ? 1 : 0;
    case QMetaType::LongLong: return value->toLongLong();
    case QMetaType::Double: {
        const double number = value->toDouble();
        // Outside the 64-bit range (or not finite) there is no integer to give.
        if (!std::isfinite(number) || std::fabs(number) >= 9.2e18) return 0;
        return qint64(number);
    }
    case QMetaType::QString: return parseStrictInteger(value->toString()).value_or(0);
    default: return 0;
    }
}

double UserDefaults::doubleValue(const QString& key) const {
    const auto value = object(key);
    if (!value) return 0.0;
    switch (value->typeId()) {
    case QMetaType::Bool: return value->toBool() ? 1.0 : 0.0;
    case QMetaType::LongLong: return double(value->toLongLong());
    case QMetaType::Double: return value->toDouble();
    case QMetaType::QString: return parseDouble(value->toString()).value_or(0.0);
    default: return 0.0;
    }
}

std::optional<QString> UserDefaults::stringValue(const QString& key) const { return textOf(object(key)); }

std::optional<QString> UserDefaults::savedStringValue(const QString& key) const {
    // A save under way has taken this copy's change out of the unsaved keys before the file
    // holds it: reading meanwhile would see the value it replaces.
    std::lock_guard saving(saveMutex());
    QJsonObject entries;
    QString problem;
    if (readSettingsFile(filePath_, entries, problem) != SettingsFile::read) return stringValue(key);
    {
        std::lock_guard lock(mutex_);
        if (unsaved_.contains(key)) {
            const auto found = values_.constFind(key);
            return textOf(found == values_.constEnd() ? std::nullopt : std::optional(*found));
        }
    }
    const auto entry = entries.constFind(key);
    if (entry == entries.constEnd()) return std::nullopt;
    return textOf(defaults_coding::decode(*entry));
}

std::optional<QVariantList> UserDefaults::arrayValue(const QString& key) const {
    const auto value = object(key);
    if (!value || value->typeId() != QMetaType::QVariantList) return std::nullopt;
    return value->toList();
}

std::optional<QByteArray> UserDefaults::dataValue(const QString& key) const {
    const auto value = object(key);
    if (!value || value->typeId() != QMetaType::QByteArray) return std::nullopt;
    return value->toByteArray();
}

void UserDefaults::setBool(const QString& key, bool value) { store(key, QVariant(value)); }
void UserDefaults::setInteger(const QString& key, qint64 value) { store(key, QVariant(qlonglong(value))); }
void UserDefaults::setDouble(const QString& key, double value) { store(key, QVariant(value)); }
void UserDefaults::setString(const QString& key, const QString& value) { store(key, QVariant(value)); }
void UserDefaults::setArray(const QString& key, const QVariantList& value) { store(key, QVariant(value)); }
void UserDefaults::setData(const QString& key, const QByteArray& value) { store(key, QVariant(value)); }
void UserDefaults::remove(const QString& key) { store(key, std::nullopt); }

void UserDefaults::store(const QString& key, std::optional<QVariant> value) {
    bool queueSave = false;
    {
        std::lock_guard lock(mutex_);
        if (value)
            values_.insert(key, normalized(*value));
        else
            values_.remove(key);
        unsaved_.insert(key);
        queueSave = !saveQueued_;
        saveQueued_ = true;
    }
    // The writes of one turn of the loop go out in one save, written on the saver's thread.
    if (queueSave)
        QMetaObject::invokeMethod(
            this,
            [this] {
                {
                    std::lock_guard lock(mutex_);
                    saveQueued_ = false;
                }
                saver_->request();
            },
            Qt::QueuedConnection);
    emit keyWritten(key);
}

bool UserDefaults::flush() {
    // One save at a time: a later one must not be overtaken by an earlier one's older values.
    std::lock_guard saving(saveMutex());
    Changes changes;
    {
        std::lock_guard lock(mutex_);
        if (unsaved_.isEmpty()) return true;
        if (!persistenceAllowed_) return false;
        for (const QString& key : std::as_const(unsaved_)) {
            const auto found = values_.constFind(key);
            changes.insert(key, found == values_.constEnd() ? std::nullopt : std::optional(*found));
        }
        unsaved_.clear();
    }
    const QString folder = QFileInfo(filePath_).absolutePath();
    QDir().mkpath(folder);
    // Another copy of the program saves the same file: the read, merge and write are one step.
    const FolderLock folderLock(folder);
    auto entries = entriesToSaveOver(changes);
    QString error;
    bool saved = false;
    if (entries) {
        const std::optional<QByteArray> text = textWithChanges(*entries, changes);
        if (text)
            saved = writeFileAtomically(filePath_, *text, &error);
        else
            error = QStringLiteral("%1 would be larger than %2").arg(filePath_, largestSizeText());
    }
    std::lock_guard lock(mutex_);
    if (!saved) {
        // Kept for the next save; a key written again meanwhile is already among them.
        for (auto change = changes.constBegin(); change != changes.constEnd(); ++change) unsaved_.insert(change.key());
        // One line when saving starts failing, not one per assignment.
        if (entries && !lastWriteFailed_) logLine(QStringLiteral("could not save settings: %1").arg(error));
        lastWriteFailed_ = entries.has_value();
        return false;
    }
    lastWriteFailed_ = false;
    takeUpSavedEntries(*entries);
    return true;
}

std::optional<QByteArray> UserDefaults::textWithChanges(QJsonObject& entries, const Changes& changes) const {
    QHash<QString, QJsonValue> previous;
    for (auto change = changes.constBegin(); change != changes.constEnd(); ++change) {
        previous.insert(change.key(), entries.value(change.key()));
        if (change.value())
            entries.insert(change.key(), defaults_coding::encode(*change.value()));
        else
            entries.remove(change.key());
    }
    QStringList refused;
    std::optional<QByteArray> text = settings_file::fittingText(entries, previous, refused);
    // A refused key is not among the unsaved ones: taking up the saved entries puts its
    // previous value back in memory too.
    for (const QString& key : std::as_const(refused))
        log::error(kSettingsLogTag, QStringLiteral("cannot save %1: its value would make %2 larger than %3, which the "
                                                   "next start would refuse; its previous value is kept")
                                        .arg(key, filePath_, largestSizeText())
                                        .toStdString());
    return text;
}

std::optional<QJsonObject> UserDefaults::entriesToSaveOver(const Changes& changes) {
    QJsonObject entries;
    QString problem;
    switch (readSettingsFile(filePath_, entries, problem)) {
    case SettingsFile::read: return entries;
    case SettingsFile::unreadable: {
        std::lock_guard lock(mutex_);
        keepUnreadableFileAside(problem);
        if (!persistenceAllowed_) return std::nullopt;
        break;
    }
    case SettingsFile::absent: break;
    }
    std::lock_guard lock(mutex_);
    return encodedValuesBut(changes);
}

QJsonObject UserDefaults::encodedValuesBut(const Changes& changes) const {
    QJsonObject entries;
    for (auto value = values_.constBegin(); value != values_.constEnd(); ++value)
        if (!changes.contains(value.key())) entries.insert(value.key(), defaults_coding::encode(value.value()));
    return entries;
}

void UserDefaults::takeUpSavedEntries(const QJsonObject& entries) {
    // What the other copy saved becomes this copy's value too, unless written here since.
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        if (unsaved_.contains(entry.key())) continue;
        if (auto value = defaults_coding::decode(entry.value())) values_.insert(entry.key(), *value);
    }
    for (auto value = values_.begin(); value != values_.end();) {
        if (!entries.contains(value.key()) && !unsaved_.contains(value.key()))
            value = values_.erase(value);
        else
            ++value;
    }
}

}  // namespace orvelo
