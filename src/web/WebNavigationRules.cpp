/*
 * Admits http and https addresses that name a host, plus exactly about:blank for frames inside the
 * page.
 */
#include "web/WebNavigationRules.h"

namespace orvelo::WebNavigationRules {

bool navigationAllowed(const QUrl& url, bool mainFrame) {
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https") return !url.host().isEmpty();
    return !mainFrame && url == QUrl(QStringLiteral("about:blank"));
}

}  // namespace orvelo::WebNavigationRules
