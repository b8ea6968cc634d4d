/*
 * Builds a named, and so disk-backed, profile whose storage, cache and cookies lie under the given
 * data folder.
 */
#include "web/WebPageProfile.h"

#include <QDir>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

namespace orvelo {

std::shared_ptr<QWebEngineProfile> makeWebPageProfile(const QString& dataFolder) {
    auto profile = std::make_shared<QWebEngineProfile>(QStringLiteral("WebPages"));
    const QDir folder(dataFolder);
    profile->setPersistentStoragePath(folder.filePath(QStringLiteral("WebPages")));
    profile->setCachePath(folder.filePath(QStringLiteral("WebPages/Cache")));
    profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    // The profile is also the connection's context, so the handler that cancels each download
    // lives as long as the profile does.
    QObject::connect(profile.get(), &QWebEngineProfile::downloadRequested, profile.get(),
                     [](QWebEngineDownloadRequest* download) { download->cancel(); });
    return profile;
}

}  // namespace orvelo
