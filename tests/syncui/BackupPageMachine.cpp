/*
 * Builds the bundle of services a Backup page takes, backed by one MediaSide whose settings,
 * engine, mirror and registry are shared with the test. What the operator or the machine would
 * supply comes from the object's own fields, which a test fills in. Two lookup helpers then read
 * the resulting view by object name.
 */
#include "BackupPageMachine.h"

#include <QLabel>

namespace orvelo::test {

// The header declares side first, so it is already built when the two references and the home path
// are taken from it.
BackupPageMachine::BackupPageMachine(SyncRole role)
    : side(role), settings(side.world.settings), engine(side.world.engine), home(side.path(QStringLiteral("home"))) {}

BackupPageMachine::BackupPageMachine(SyncEngine& startedLink)
    : side(startedLink), settings(side.world.settings), engine(side.world.engine),
      home(side.path(QStringLiteral("home"))) {}

BackupPageServices BackupPageMachine::services() {
    // The lambdas read the lists at each call, so a test may fill them after this returns. They
    // and the pointers refer to this object, which must outlive the bundle.
    return {
        .settings = settings,
        .engine = engine,
        .media = side.media,
        .mirror = side.world.mirror,
        .clock = clock,
        .drift = drift,
        .projectSettings = side.world.settingsSync,
        .registry = side.world.registry,
        .navigation = navigation,
        .parity = {.settings = &settings,
                   .navigation = &navigation,
                   .outputs = {[this] { return screens; }, [this] { return devices; }},
                   .mainThread = &mainThread},
        .folderChooser = chooser,
        .confirmations = confirmations,
        .interfaces = [this] { return interfaces; },
        .home = home,
    };
}

bool showsChild(const QWidget& view, const QString& name) {
    // A missing child counts as not shown. isVisibleTo ignores whether the view itself is on
    // screen, so the window need not be opened.
    const auto* child = view.findChild<QWidget*>(name);
    return child && child->isVisibleTo(&view);
}

QString childText(const QWidget& view, const QString& name) {
    const auto* label = view.findChild<QLabel*>(name);
    return label ? label->text() : QString();
}

}  // namespace orvelo::test
