/*
 * Keeps the recent files in memory as URLs and in the user defaults as plain paths. Adding a file
 * builds a new list, announces it through setUrls() and then stores it, so listeners hear of the
 * change before it is saved.
 */
#include "app/RecentProjectsStore.h"

#include "core/UserDefaults.h"

namespace orvelo {

const QString& RecentProjectsStore::key() {
    static const QString name = QStringLiteral("appSettings.recentProjects");
    return name;
}

RecentProjectsStore::RecentProjectsStore(UserDefaults& store, QObject* parent) : QObject(parent), store_(store) {
    const auto stored = store_.arrayValue(key());
    if (!stored) return;
    QList<QUrl> loaded;
    for (const QVariant& element : *stored) {
        // One element that is not a text drops the whole list: urls_ is assigned only after the
        // loop.
        if (element.typeId() != QMetaType::QString) return;
        loaded.append(QUrl::fromLocalFile(element.toString()));
    }
    urls_ = loaded;
}

void RecentProjectsStore::setUrls(QList<QUrl> urls) {
    urls_ = std::move(urls);
    emit urlsChanged();
}

void RecentProjectsStore::add(const QUrl& url) {
    QList<QUrl> updated = urls_;
    const QString path = url.toLocalFile();
    // Removing the old entry first keeps paths unique: adding the third of ten files again leaves
    // ten, while a new file makes eleven and the oldest is cut.
    updated.removeIf([&](const QUrl& existing) { return existing.toLocalFile() == path; });
    updated.prepend(url);
    if (updated.size() > kMaxCount) updated.resize(kMaxCount);
    setUrls(updated);
    save();
}

void RecentProjectsStore::save() {
    QVariantList paths;
    for (const QUrl& url : urls_) paths.append(url.toLocalFile());
    store_.setArray(key(), paths);
}

}  // namespace orvelo
