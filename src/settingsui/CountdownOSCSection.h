#pragma once

// The Countdown panel's "OSC countdown" section: the countdown sender's switch, source
// interface, destination, address, format and rate.

#include "remote/osc/LocalInterfaces.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace orvelo {

class AppSettings;

// Not built yet: shows no rows.
class CountdownOSCSection final : public QWidget {
    Q_OBJECT
public:
    CountdownOSCSection(AppSettings& settings, std::function<void()> hostCommitted, QWidget* parent = nullptr);
    void showInterfaces(const std::vector<LocalNetworkInterface>& interfaces);
    void showStoredPort();
};

}  // namespace orvelo
