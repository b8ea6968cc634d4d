// The Help tab's keyboard reference against the keys the application really takes: each key
// the page lists is bound by the main window's key map or by a menu of the main window to
// the action the page names, and every key of the key map is on the page.

#include "app/BrennascopeApp.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/transport/TransportKeyMap.h"
#include "settingsui/KeyboardShortcuts.h"

#include "ManualTime.h"
#include "TestAppServices.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <map>
#include <optional>
#include <set>

namespace orvelo {
namespace {

using Action = TransportKeyAction;

struct Keys {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
};

// The page's key caps as a key press: "Ctrl+" is the Command key, "⇧" Shift. Mouse
// gestures ("Ctrl+click") are no key press.
std::optional<Keys> keysOf(const QString& caps) {
    static const std::map<QString, int> named{
        {QStringLiteral("Space"), Qt::Key_Space},
        {QStringLiteral("Return"), Qt::Key_Return},
        {QStringLiteral("Backspace"), Qt::Key_Backspace},
        {QStringLiteral("←"), Qt::Key_Left},
        {QStringLiteral("→"), Qt::Key_Right},
        {QStringLiteral("↑"), Qt::Key_Up},
        {QStringLiteral("↓"), Qt::Key_Down},
        {QStringLiteral(","), Qt::Key_Comma},
    };
    Keys keys;
    QString rest = caps;
    if (rest.startsWith(QStringLiteral("Ctrl+"))) {
        keys.modifiers |= Qt::ControlModifier;
        rest = rest.mid(5);
    }
    if (rest.startsWith(QStringLiteral("⇧ "))) {
        keys.modifiers |= Qt::ShiftModifier;
        rest = rest.mid(2);
    }
    if (rest == QStringLiteral("click")) return std::nullopt;
    if (const auto found = named.find(rest); found != named.end()) {
        keys.key = found->second;
    } else {
        EXPECT_EQ(rest.size(), 1) << "unknown key caps " << caps.toStdString();
        keys.key = rest.at(0).toUpper().unicode();
    }
    return keys;
}

class KeyboardReference : public ::testing::Test {
protected:
    KeyboardReference() { app.buildMainWindow(); }

    // The menu item of the main window that the keys trigger.
    QString menuItemFor(const Keys& keys) const {
        const QKeySequence sequence(QKeyCombination(keys.modifiers, Qt::Key(keys.key)));
        for (QAction* top : app.mainWindow()->menuBar()->actions())
            if (top->menu())
                for (QAction* item : top->menu()->actions())
                    if (item->shortcut() == sequence) return item->text();
        return {};
    }

    test::ManualTime time;
    test::TestAppServices services;
    BrennascopeApp app{services.services()};
};

TEST_F(KeyboardReference, EveryKeyOnThePageDoesWhatThePageSays) {
    // What each row's action is in the key map, or the menu item its keys trigger.
    const std::map<QString, Action> transport{
        {"Space", Action::playPause},
        {"K", Action::stopOrPlayPause},
        {"J", Action::shuttleReverse},
        {"L", Action::shuttleForward},
        {"←", Action::stepFrameBack},
        {"→", Action::stepFrameForward},
        {"⇧ ←", Action::stepSecondBack},
        {"⇧ →", Action::stepSecondForward},
        {"Q", Action::jumpToStart},
        {"E", Action::jumpToEnd},
        {"↑", Action::selectPrevious},
        {"↓", Action::selectNext},
        {"Return", Action::activateSelected},
        {"Ctrl+A", Action::selectAll},
        {"Ctrl+Backspace", Action::removeSelected},
        {"I", Action::setIn},
        {"O", Action::setOut},
        {"X", Action::clearTrim},
        {"Y", Action::toggleLoop},
        {"U", Action::toggleAutoNext},
        {"⇧ M", Action::muteAll},
    };
    const std::map<QString, QString> menus{
        {"Ctrl+N", "New Project"},          {"Ctrl+O", "Open Project..."}, {"Ctrl+S", "Save Project"},
        {"Ctrl+⇧ S", "Save Project As..."}, {"Ctrl+,", "Settings…"},
    };
    std::set<Action> listed;
    QStringList gestures;
    for (const KeyboardShortcutGroup& group : keyboardShortcutGroups()) {
        for (const KeyboardShortcut& row : group.entries) {
            const std::string caps = row.keyCaps.toStdString();
            const std::optional<Keys> keys = keysOf(row.keyCaps);
            if (!keys) {
                gestures << row.keyCaps;
                continue;
            }
            if (const auto action = transport.find(row.keyCaps); action != transport.end()) {
                EXPECT_EQ(transportKeyAction(keys->key, keys->modifiers, false), action->second) << caps;
                EXPECT_EQ(transportKeyAction(keys->key, keys->modifiers, true), std::nullopt)
                    << caps << ": silent while text is edited, as the closing note says";
                listed.insert(action->second);
            } else if (const auto item = menus.find(row.keyCaps); item != menus.end()) {
                EXPECT_EQ(menuItemFor(*keys), item->second) << caps;
            } else {
                ADD_FAILURE() << "the page lists " << caps << ", which nothing here takes";
            }
        }
    }
    EXPECT_EQ(gestures, (QStringList{"Ctrl+click", "⇧ click"}));
    EXPECT_EQ(listed.size(), transport.size()) << "every key of the key map is on the page";
}

}  // namespace
}  // namespace orvelo
