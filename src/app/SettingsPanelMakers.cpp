#include "app/SettingsPanelMakers.h"

#include "app/AppServices.h"
#include "app/CountdownStartup.h"
#include "app/SyncMirrorStartup.h"
#include "core/ThreadHandOff.h"
#include "mainwindow/window/DeviceInfoSources.h"
#include "mainwindow/window/OutputPanelSources.h"
#include "model/ProjectManager.h"
#include "settingsui/AudioSettingsPanel.h"
#include "settingsui/CountdownSettingsPanel.h"
#include "settingsui/DeviceInfoPanel.h"
#include "settingsui/GeneralSettingsPanel.h"
#include "settingsui/HelpLogsPage.h"
#include "settingsui/HelpPanel.h"
#include "settingsui/OSCSettingsPanel.h"
#include "settingsui/OutputPanel.h"
#include "settingsui/SettingsScrollProxy.h"
#include "settingsui/TimecodeSettingsPanel.h"
#include "sync/SyncEngine.h"
#include "syncui/BackupSettingsPanel.h"
#include "syncui/BackupSetupGuideView.h"
#include "syncui/OutputPeerParityRow.h"
#include "ui/ConfirmationPresenter.h"
#include "ui/FileChooser.h"

#include <QObject>
#include <QWidget>

#include <functional>
#include <memory>

namespace orvelo {

namespace {

// A file chooser over the Settings window for the panel `make` builds, deleted with that
// panel; an answer that comes after it goes only to the dialog's own callback.
template <typename MakePanel>
QWidget* withChooser(QWidget* pane, MakePanel make) {
    auto* chooser = new DialogFileChooser(pane->window());
    QWidget* panel = make(*chooser);
    QObject::connect(panel, &QObject::destroyed, [chooser] { delete chooser; });
    return panel;
}

// The Backup page over the application's link, mirror and media work, asking its questions
// in dialogs over the Settings window; what it asks through goes with it. Its setup guide
// opens in the Help tab.
QWidget* backupPage(AppServices& services, QWidget* pane) {
    return withChooser(pane, [&](FileChooser& chooser) {
        auto* confirmations = new DialogConfirmationPresenter(pane->window());
        auto* mainThread = new ThreadHandOff;
        BackupPageServices pageServices{
            services.settings,
            services.syncEngine,
            services.syncMedia,
            services.syncMirror,
            services.syncTiming.clock,
            services.syncDrift,
            services.settingsSync,
            services.registry,
            services.settingsNavigation,
            outputParityServices(services.settings, services.settingsNavigation, mainThread),
            chooser,
            *confirmations};
        auto* panel = new BackupSettingsPanel(pageServices, pane);
        mainThread->setParent(panel);
        QObject::connect(panel, &QObject::destroyed, [confirmations] { delete confirmations; });
        return panel;
    });
}

// The Output page, with the row that compares this machine's output with its paired peer's,
// asking before a switch takes the program off air in a dialog over the Settings window.
QWidget* outputPage(AppServices& services, QWidget* pane) {
    return withChooser(pane, [&](FileChooser& chooser) {
        auto* confirmations = new DialogConfirmationPresenter(pane->window());
        auto* mainThread = new ThreadHandOff;
        auto* panel = new OutputPanel(
            {services.settings, services.settingsNavigation, chooser, *confirmations, engineOutputTargets,
             deckLinkOutputConnections,
             [&services, mainThread](QWidget* parent) {
                 return new OutputPeerParityRow(
                     services.syncEngine, services.settings,
                     outputParityServices(services.settings, services.settingsNavigation, mainThread), parent);
             }},
            pane);
        mainThread->setParent(panel);
        QObject::connect(panel, &QObject::destroyed, [confirmations] { delete confirmations; });
        return panel;
    });
}

// The Device page over the player's device services, asking before it takes the program
// off air in a dialog over the Settings window.
QWidget* devicePage(AppServices& services, QWidget* pane) {
    auto* confirmations = new DialogConfirmationPresenter(pane->window());
    auto* panel = new DeviceInfoPanel({services.settings, services.settingsNavigation, *confirmations,
                                       makePlayerDeviceScan, [] { return readDeckLinkDriver(); }, deckLinkDetails,
                                       [&services] { return services.syncEngine.providers().isPlaying(); }},
                                      pane);
    QObject::connect(panel, &QObject::destroyed, [confirmations] { delete confirmations; });
    return panel;
}

}  // namespace

SettingsPanels settingsPanelMakers(AppServices& services) {
    SettingsPanels panels;
    panels.add(SettingsTab::general, [&services](QWidget* pane) {
        return withChooser(pane, [&](FileChooser& chooser) {
            return new GeneralSettingsPanel({services.settings, chooser, ProjectManager::projectExtensions()}, pane);
        });
    });
    panels.add(SettingsTab::ajaOutput, [&services](QWidget* pane) { return outputPage(services, pane); });
    panels.add(SettingsTab::audio, [&services](QWidget* pane) {
        return new AudioSettingsPanel(services.settings, services.settingsNavigation, pane);
    });
    panels.add(SettingsTab::countdown, [&services](QWidget* pane) -> QWidget* {
        // Nothing to set up before start-up has made the countdown's outputs.
        if (!services.countdownWindows || !services.screens) return nullptr;
        CountdownWindows& countdown = *services.countdownWindows;
        return new CountdownSettingsPanel({services.settings, *services.screens, engineOutputTargets, countdown.web,
                                           countdown.deckLink, [&countdown] { countdown.preview.show(); },
                                           [&services] {
                                               if (services.commitOSCHost) services.commitOSCHost();
                                           }},
                                          pane);
    });
    panels.add(SettingsTab::timecode, [&services](QWidget* pane) {
        return new TimecodeSettingsPanel(services.settings, services.settingsNavigation,
                                         std::make_unique<SettingsScrollProxy>(pane), pane);
    });
    panels.add(SettingsTab::osc, [&services](QWidget* pane) {
        return new OSCSettingsPanel(services.settings, services.settingsNavigation,
                                    {services.oscReceiver, services.ltcReceiver, services.oscLogWindow}, pane);
    });
    panels.add(SettingsTab::device, [&services](QWidget* pane) { return devicePage(services, pane); });
    panels.add(SettingsTab::backup, [&services](QWidget* pane) { return backupPage(services, pane); });
    panels.add(SettingsTab::help, [&services](QWidget* pane) {
        HelpPanelServices help{services.settingsNavigation,
                               [](QWidget* parent) { return new BackupSetupGuideView(parent); }};
        if (services.logCapture != nullptr)
            help.makeLogsPage = [&capture = *services.logCapture](QWidget* parent) {
                return new HelpLogsPage(capture, parent);
            };
        return new HelpPanel(std::move(help), pane);
    });
    return panels;
}

}  // namespace orvelo
