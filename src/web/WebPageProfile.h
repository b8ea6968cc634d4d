#pragma once

// The one browsing profile of web rows: cookies, logins and caches of the pages on air,
// kept under the application's data folder, apart from any browser's on this machine.
// Nothing is ever downloaded through it.

#include <QString>

#include <memory>

class QWebEngineProfile;

namespace orvelo {

// A persistent profile storing under `dataFolder`. The pages made on it keep it alive.
std::shared_ptr<QWebEngineProfile> makeWebPageProfile(const QString& dataFolder);

}  // namespace orvelo
