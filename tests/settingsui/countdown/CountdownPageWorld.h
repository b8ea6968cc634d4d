#pragma once

// A Countdown page on its own settings store, with the countdown's real page server,
// DeckLink output and preview window, screens the test lists and the outputs the test
// chooses.

#include "countdown/CountdownBMDOutput.h"
#include "countdown/CountdownEngine.h"
#include "countdown/CountdownPreviewWindowController.h"
#include "countdown/CountdownWebServer.h"
#include "settings/AppSettings.h"
#include "settingsui/CountdownSettingsPanel.h"
#include "ui/ScreenProvider.h"

#include "../../settings/SettingsTestStore.h"

#include <QList>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orvelo::test {

class ListedScreens final : public ScreenProvider {
public:
    QList<ScreenInfo> connectedScreens() const override { return screens; }
    QList<ScreenInfo> screens;
};

class CountdownPageWorld {
public:
    CountdownSettingsPanel& open() {
        panel = std::make_unique<CountdownSettingsPanel>(CountdownPanelServices{
            settings, screens, [this] { return outputs(); }, web, deckLink, [this] { preview.show(); }, {}});
        panel->resize(760, 1200);
        panel->show();
        return *panel;
    }

    // With ORVELO_SCREENSHOT_DIR set, saves the whole page, however tall, as <name>.png there.
    static void savePicture(QWidget& page, const QString& name) {
        const QString folder = qEnvironmentVariable("ORVELO_SCREENSHOT_DIR");
        if (folder.isEmpty()) return;
        QTest::qWait(50);
        EXPECT_TRUE(page.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
    }

    SettingsTestStore fixture;
    AppSettings settings{fixture.store()};
    CountdownEngine engine{settings};
    CountdownWebServer web{engine};
    CountdownBMDOutput deckLink{engine};
    CountdownPreviewWindowController preview{engine, settings, fixture.store()};
    ListedScreens screens;
    std::function<QList<OutputTarget>()> outputs = [] { return QList<OutputTarget>(); };
    std::unique_ptr<CountdownSettingsPanel> panel;
};

}  // namespace orvelo::test
