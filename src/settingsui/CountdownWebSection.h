#pragma once

// The Countdown panel's "Web countdown" section: the page server's switch, interface and
// port, and whether it runs at which addresses.

#include "remote/osc/LocalInterfaces.h"

#include <QWidget>

#include <vector>

namespace orvelo {

class AppSettings;
class CountdownWebServer;

// Not built yet: shows no rows.
class CountdownWebSection final : public QWidget {
    Q_OBJECT
public:
    CountdownWebSection(AppSettings& settings, CountdownWebServer& server, QWidget* parent = nullptr);
    void showInterfaces(const std::vector<LocalNetworkInterface>& interfaces);
};

}  // namespace orvelo
