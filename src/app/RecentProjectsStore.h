#pragma once

// The recently opened project files behind File > Open Recent: newest first, at most 10,
// no two with the same path, stored as paths under "appSettings.recentProjects".

#include <QList>
#include <QObject>
#include <QUrl>

namespace orvelo {

class UserDefaults;

class RecentProjectsStore : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxCount = 10;
    static const QString& key();

    // Loads the stored list; anything but an array of texts gives an empty list.
    explicit RecentProjectsStore(UserDefaults& store, QObject* parent = nullptr);

    const QList<QUrl>& urls() const { return urls_; }
    // Replaces the list in memory; save() stores it.
    void setUrls(QList<QUrl> urls);
    // Moves the file to the front (paths compared exactly, no link resolution), keeps 10,
    // and stores the list.
    void add(const QUrl& url);
    void save();

signals:
    void urlsChanged();

private:
    UserDefaults& store_;
    QList<QUrl> urls_;
};

}  // namespace orvelo
