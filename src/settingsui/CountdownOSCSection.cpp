#include "settingsui/CountdownOSCSection.h"

namespace orvelo {

CountdownOSCSection::CountdownOSCSection(AppSettings&, std::function<void()>, QWidget* parent) : QWidget(parent) {}

void CountdownOSCSection::showInterfaces(const std::vector<LocalNetworkInterface>&) {}

void CountdownOSCSection::showStoredPort() {}

}  // namespace orvelo
