#pragma once

// Where a web row's page may go. A page plays on air unattended, so it may only show web
// content: no local files, no other schemes, nothing outside http and https. Pure
// functions; any thread.

#include <QUrl>

namespace orvelo::WebNavigationRules {

// Whether the page may navigate to `url`: http and https only, and about:blank too for a
// frame inside the page (an empty frame a script fills).
bool navigationAllowed(const QUrl& url, bool mainFrame);

}  // namespace orvelo::WebNavigationRules
