/*
 * Drives one shown Backup page as an operator would and reads back what it shows. open() builds
 * the panel from the machine's services and has to come before the clicks, lookups and
 * screenshots, which use page without a null check. The header list comes from walking the page's
 * layout in order, so it reflects position as well as visibility.
 */
#include "BackupPageWorld.h"

#include "settingsui/SettingsForm.h"

#include "../ScaledScreenshot.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QTest>

namespace orvelo::test {

BackupPageWorld::BackupPageWorld(SyncRole role) : BackupPageMachine(role) {}

BackupPageWorld::BackupPageWorld(SyncEngine& startedLink) : BackupPageMachine(startedLink) {}

BackupSettingsPanel& BackupPageWorld::open() {
    page = std::make_unique<BackupSettingsPanel>(services());
    page->resize(640, 900);
    page->show();
    QApplication::processEvents();
    return *page;
}

void BackupPageWorld::switchSync() {
    auto* toggle = page->findChild<QAbstractButton*>(QStringLiteral("syncEnabled"));
    // QTest would click the widget's centre by default; this point sits half the height in from
    // the left edge, so a toggle 20 high is clicked at (10, 10).
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(toggle->height() / 2, toggle->height() / 2));
}

BackupSettingsPanel& BackupPageWorld::reopen() {
    // The old panel is destroyed before the new one is built; open() alone would have both alive
    // for a moment.
    page.reset();
    return open();
}

namespace {

// A shown section, or the shown sections of a widget that holds several (the firing ones).
void addHeaders(const QWidget* shown, QStringList& headers) {
    // Layout items without a widget, such as spacers, arrive here as null. isHidden() asks about
    // the widget's own flag, not its parents'.
    if (!shown || shown->isHidden()) return;
    if (const auto* section = qobject_cast<const QGroupBox*>(shown)) {
        const QLabel* header = sectionHeader(*section);
        headers << (header ? header->text() : QStringLiteral("—"));
        return;
    }
    // Only a widget that is not a group box is searched further, so groups nested inside a section
    // are not listed.
    if (const QLayout* held = shown->layout())
        for (int index = 0; index < held->count(); ++index) addHeaders(held->itemAt(index)->widget(), headers);
}

}  // namespace

QStringList BackupPageWorld::sectionHeaders() const {
    QStringList headers;
    for (int index = 0; index < page->layout()->count(); ++index)
        addHeaders(page->layout()->itemAt(index)->widget(), headers);
    return headers;
}

QAbstractButton* BackupPageWorld::button(const QString& text) const {
    // Visibility is judged relative to the page, and a disabled button still counts as shown.
    for (QAbstractButton* shown : page->findChildren<QAbstractButton*>())
        if (shown->isVisibleTo(page.get()) && shown->text() == text) return shown;
    return nullptr;
}

QLineEdit* BackupPageWorld::field(const QString& name) const { return page->findChild<QLineEdit*>(name); }

QString BackupPageWorld::text(const QString& name) const { return childText(*page, name); }

void BackupPageWorld::screenshot(const QString& name) { screenshotAtBothScales(*page, name, 640); }

}  // namespace orvelo::test
