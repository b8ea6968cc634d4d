/*
 * Puts the Countdown page together from four titled sections in one column and feeds two of them
 * when the page appears. The sections are given the shared settings directly, so no values pass
 * back through the page. The web and OSC sections are kept as members because each show event
 * hands them the network interfaces found at that moment. The web server's status signal is wired
 * to the surfaces section, which then reads its lists again.
 */
#include "settingsui/CountdownSettingsPanel.h"

#include "countdown/CountdownWebServer.h"
#include "remote/osc/LocalInterfaces.h"
#include "settingsui/CountdownLookSection.h"
#include "settingsui/CountdownOSCSection.h"
#include "settingsui/CountdownSurfacesSection.h"
#include "settingsui/CountdownWebSection.h"
#include "settingsui/SettingsForm.h"
#include "ui/GlobalFocusDismisser.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace orvelo {
// The references inside the services are passed on to the sections, so the objects behind them
// must outlive the page.
CountdownSettingsPanel::CountdownSettingsPanel(const CountdownPanelServices& services, QWidget* parent)
    : QWidget(parent), web_(new CountdownWebSection(services.settings, services.webServer)),
      osc_(new CountdownOSCSection(services.settings, services.oscHostCommitted)) {
    auto* look = new CountdownLookSection(services.settings, services.showPreview);
    // Filled by position, so the order must follow the members of CountdownSurfacesServices:
    // settings, screens, outputs, deckLink.
    auto* surfaces =
        new CountdownSurfacesSection({services.settings, services.screens, services.outputs, services.deckLink});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(settingsSection(
        QStringLiteral("Appearance"), look,
        QStringLiteral("Applies to every countdown surface below (and the web page). The classic recipe: white text, "
                       "orange at 15 seconds, red at 5. Bookmark and clip-name lines appear on all surfaces when "
                       "enabled."),
        this));
    layout->addWidget(settingsSection(
        QStringLiteral("Countdown surfaces"), surfaces,
        QStringLiteral(
            "The floating window stays above all other windows on this computer. \"Full screen on a display\" "
            "takes over a connected monitor (the program-output display is excluded). The DeckLink option "
            "feeds a spare connector on a multi-output card — pick a sub-device that isn't the program "
            "output."),
        this));
    layout->addWidget(settingsSection(
        QStringLiteral("Web countdown"), web_,
        QStringLiteral("Anyone on the same network opens the address in any browser — phones, tablets, laptops — and "
                       "sees the live countdown. No app needed on their side."),
        this));
    layout->addWidget(settingsSection(QStringLiteral("OSC countdown"), osc_, {}, this));
    layout->addStretch();
    // The page is redrawn when the web server's state changes, as when a setting does.
    connect(&services.webServer, &CountdownWebServer::statusChanged, surfaces, &CountdownSurfacesSection::redraw);
}

void CountdownSettingsPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // One reading serves both sections, so their lists cannot disagree about an interface that
    // comes or goes between two reads.
    const std::vector<LocalNetworkInterface> interfaces = LocalInterfaces::current();
    web_->showInterfaces(interfaces);
    osc_->showInterfaces(interfaces);
    osc_->showStoredPort();
    // Show events also arrive when a minimised window is restored, so this can run more than once
    // for one page.
    GlobalFocusDismisser::install();
}

}  // namespace orvelo
