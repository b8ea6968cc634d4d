#include "settingsui/CountdownWebSection.h"

namespace orvelo {

CountdownWebSection::CountdownWebSection(AppSettings&, CountdownWebServer&, QWidget* parent) : QWidget(parent) {}

void CountdownWebSection::showInterfaces(const std::vector<LocalNetworkInterface>&) {}

}  // namespace orvelo
