// The Settings window on the offscreen platform:
//  - settingsWindowOpen: the window made, shown and painted, on General;
//  - settingsTabSwitch/<tab>: one tab chosen from the Device tab, its panel made afresh, laid
//    out and the window painted again. Goal: within one 60 Hz frame (16.7 ms) for every tab;
//  - refreshSupportedFormats/<device>: the Device tab's list of accepted output formats
//    rebuilt (24 questions to the device) for the simulated AJA card and DeckLink device,
//    through the engine's own format check. It runs on the main thread as the tab appears,
//    so the same goal holds;
//  - audioPanelBuild: the "Audio" panel made, shown with both routing groups open (the most
//    it ever lays out at once: 18 lanes of 17 cells), laid out and painted. The tab itself
//    opens with both groups closed, which settingsTabSwitch/audio measures;
//  - routingGridClick: one click on a cell of the SDI routing grid, from the press to the
//    map stored and the routing handed to a real player by the window's settings push.
//    Goal: well inside one frame (1 ms).
//  - countdownPanelRedraw/<DeckLink off|on>: the "Countdown" panel redrawn for one settings
//    change (a digits-size slider step); with the DeckLink switch on each redraw lists the
//    engine's outputs again (two simulated DeckLink sub-devices). The settings file's write
//    that follows is left out. A slider drag redraws at every step, so the same goal holds.
// The "API", "Audio", "Timecode" (with its scroll proxy) and "Countdown" panels are the real ones, on a real OSC
// receiver and LTC receiver and on the countdown's real page server, DeckLink output and preview window; tabs without a
// panel show their title.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

#include "DeckLinkSinkRig.h"
#include "OutputFixtures.h"
#include "core/UserDefaults.h"
#include "countdown/CountdownBMDOutput.h"
#include "countdown/CountdownEngine.h"
#include "countdown/CountdownPreviewWindowController.h"
#include "countdown/CountdownWebServer.h"
#include "engine/playback/VideoFilePlayer.h"
#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/control/EngineConfigPushes.h"
#include "mainwindow/control/StatusPublisher.h"
#include "mainwindow/window/OutputPanelSources.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "player/AudioMeterState.h"
#include "player/VideoPlayer.h"
#include "remote/LTCReceiver.h"
#include "remote/RtAudioLTCInput.h"
#include "remote/osc/OSCLog.h"
#include "remote/osc/OSCReceiver.h"
#include "remote/osc/OSCSender.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"
#include "settingsui/AudioSettingsPanel.h"
#include "settingsui/CountdownSettingsPanel.h"
#include "settingsui/DisclosureGroup.h"
#include "settingsui/OSCLogWindowController.h"
#include "settingsui/OSCSettingsPanel.h"
#include "settingsui/RoutingGrid.h"
#include "settingsui/SettingsScrollProxy.h"
#include "settingsui/SettingsView.h"
#include "settingsui/TimecodeSettingsPanel.h"
#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"
#include "ui/ScreenProvider.h"

#include <QTest>

namespace orvelo {
namespace {

namespace enginetest = engine::test;

struct SettingsWorld {
    QTemporaryDir folder;
    UserDefaults store{folder.filePath(QStringLiteral("settings.json"))};
    AppSettings settings{store};
    SettingsNavigation navigation;
    OSCLog log;
    OSCReceiver receiver{log, false};
    LTCReceiver ltc{settings, makeRtAudioLTCInput};
    OSCLogWindowController logWindow{log};
    CountdownEngine countdownEngine{settings};
    CountdownWebServer countdownWeb{countdownEngine};
    CountdownBMDOutput countdownDeckLink{countdownEngine};
    CountdownPreviewWindowController countdownPreview{countdownEngine, settings, store};
    QtScreenProvider screens;

    SettingsPanels panels() {
        SettingsPanels panels;
        panels.add(SettingsTab::osc, [this](QWidget* parent) {
            return new OSCSettingsPanel(settings, navigation, {receiver, ltc, logWindow}, parent);
        });
        panels.add(SettingsTab::audio,
                   [this](QWidget* parent) { return new AudioSettingsPanel(settings, navigation, parent); });
        panels.add(SettingsTab::countdown, [this](QWidget* parent) {
            return new CountdownSettingsPanel({settings,
                                               screens,
                                               engineOutputTargets,
                                               countdownWeb,
                                               countdownDeckLink,
                                               [this] { countdownPreview.show(); },
                                               {}},
                                              parent);
        });
        panels.add(SettingsTab::timecode, [this](QWidget* parent) {
            return new TimecodeSettingsPanel(settings, navigation, std::make_unique<SettingsScrollProxy>(parent),
                                             parent);
        });
        return panels;
    }
};

// What the window does before the next frame: released panels, layout, one paint.
void settle(SettingsView& view) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    view.repaint();
}

void settingsWindowOpen(benchmark::State& state) {
    SettingsWorld world;
    for (auto _ : state) {
        auto view = std::make_unique<SettingsView>(world.navigation, world.settings, world.panels());
        view->show();
        settle(*view);
        benchmark::DoNotOptimize(view.get());
        view.reset();
    }
}
BENCHMARK(settingsWindowOpen)->Unit(benchmark::kMillisecond);

void settingsTabSwitch(benchmark::State& state) {
    const SettingsTab tab = allCases<SettingsTab>()[size_t(state.range(0))];
    state.SetLabel(rawValue(tab).toStdString());
    SettingsWorld world;
    SettingsView view(world.navigation, world.settings, world.panels());
    view.show();
    settle(view);
    for (auto _ : state) {
        state.PauseTiming();
        view.select(SettingsTab::device);
        settle(view);
        state.ResumeTiming();
        view.select(tab);
        settle(view);
    }
}
BENCHMARK(settingsTabSwitch)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

void openRoutingGroups(AudioSettingsPanel& panel) {
    for (DisclosureGroup* group : panel.findChildren<DisclosureGroup*>()) group->setExpanded(true);
}

void audioPanelBuild(benchmark::State& state) {
    SettingsWorld world;
    world.settings.monitorAudioEnabled.set(true);
    for (auto _ : state) {
        auto panel = std::make_unique<AudioSettingsPanel>(world.settings, world.navigation);
        panel->resize(760, 1000);
        openRoutingGroups(*panel);
        panel->show();
        QCoreApplication::processEvents();
        panel->repaint();
        benchmark::DoNotOptimize(panel.get());
        panel.reset();
    }
}
BENCHMARK(audioPanelBuild)->Unit(benchmark::kMillisecond);

// A player with no output device, and what the window puts between it and the settings.
struct RoutingWorld : SettingsWorld {
    SyncMirror mirror;
    AudioMeterState meters;
    VideoPlayer player{VideoPlayerServices{settings, mirror, meters, navigation, 1}};
    PlaylistViewState viewState{store};
    PlaylistManager playlist;
    ProjectManager project{ProjectServices{}};
    SyncEngine syncEngine;
    OSCSender timecodeSender;
    OSCSender statusSender;
    CountdownEngine countdown{settings};
    StatusPublisher publisher{{viewState, playlist, project, player, settings, mirror, syncEngine},
                              {timecodeSender, statusSender},
                              countdown};
    EngineConfigPushes pushes{settings, player, timecodeSender, statusSender, publisher, {}};
};

void routingGridClick(benchmark::State& state) {
    RoutingWorld world;
    AudioSettingsPanel panel(world.settings, world.navigation);
    openRoutingGroups(panel);
    panel.show();
    QCoreApplication::processEvents();
    auto* sdi = panel.findChild<DisclosureGroup*>(QStringLiteral("sdiRouting"))->findChild<RoutingGrid*>();
    int column = 0;
    for (auto _ : state) {
        // A new choice each time, so that every click really changes the map.
        column = (column + 1) % 16;
        QTest::mouseClick(sdi->cell(3, column), Qt::LeftButton);
        world.pushes.applyAudioRouting();
    }
    if (world.settings.sdiChannelMap.value()[3] != column) state.SkipWithError("the click did not store the choice");
}
BENCHMARK(routingGridClick)->Unit(benchmark::kMicrosecond);
void countdownPanelRedraw(benchmark::State& state) {
    const bool deckLink = state.range(0) != 0;
    state.SetLabel(deckLink ? "DeckLink on" : "DeckLink off");
    if (deckLink) {
        if (!enginetest::simulatedDeckLink().loaded()) {
            state.SkipWithError("the simulated DeckLink library was not found");
            return;
        }
        enginetest::DeckLinkDeviceJson second;
        second.attributes = R"({"peid": 2002})";
        enginetest::useDeckLinkDevices("[" + enginetest::DeckLinkDeviceJson{}.text() + ", " + second.text() + "]");
    }
    SettingsWorld world;
    world.settings.countdownBMDEnabled.set(deckLink);
    SettingsView view(world.navigation, world.settings, world.panels());
    view.select(SettingsTab::countdown);
    view.show();
    settle(view);
    qint64 size = 30;
    for (auto _ : state) {
        size = size == 150 ? 30 : size + 1;
        // The page redraws as the setting announces its change, before it returns.
        world.settings.countdownDigitsSize.set(size);
        view.repaint();
        // The store's file write, queued to the event loop, is the store's cost, not the page's.
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (deckLink) enginetest::useDeckLinkDevices("[]");
}
BENCHMARK(countdownPanelRedraw)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

enum class Device { Aja, DeckLink };

void refreshSupportedFormats(benchmark::State& state, Device device) {
    if (device == Device::Aja) {
        if (enginetest::simulatedDeckLink().loaded()) enginetest::useDeckLinkDevices("[]");
        enginetest::useAjaCards("settings-window-bench.json",
                                R"({"cards": [{"name": "Kona 5", "serial": "K5000004"}]})");
    } else {
        if (!enginetest::simulatedDeckLink().loaded()) {
            state.SkipWithError("the simulated DeckLink library was not found");
            return;
        }
        enginetest::useAjaCards("", "");
        enginetest::useDeckLinkDevices("[" + enginetest::DeckLinkDeviceJson{}.text() + "]");
    }
    auto player = std::make_unique<engine::VideoFilePlayer>();
    if (!player->initializeAJADevice(0)) {
        state.SkipWithError("the simulated device did not come up");
        return;
    }
    SettingsNavigation navigation;
    navigation.setAttachedDeviceName(QString::fromStdString(player->getAttachedDeviceName()));
    navigation.deviceFormatSupportHandler = [&player](int width, int height, double fps) {
        return player->deviceSupportsOutputFormat(width, height, fps);
    };
    for (auto _ : state) {
        navigation.clearSupportedFormats();
        navigation.refreshSupportedFormats();
    }
    state.counters["rows"] = double(navigation.supportedFormatRows().size());
    state.SetLabel(navigation.attachedDeviceName().toStdString());
    player.reset();
    enginetest::useAjaCards("", "");
}
BENCHMARK_CAPTURE(refreshSupportedFormats, Aja, Device::Aja)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(refreshSupportedFormats, DeckLink, Device::DeckLink)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvelo
