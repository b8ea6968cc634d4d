// The pages the Help tab builds itself: the user guide and the remote-control reference.

#include "settingsui/HelpPanel.h"
#include "settingsui/HelpSection.h"
#include "settingsui/RemoteControlReference.h"
#include "settingsui/SettingsForm.h"
#include "settingsui/UserGuideContent.h"
#include "ui/InterfaceScaling.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvelo {
namespace {

constexpr int kIntroSpacing = 6;

QWidget* guideIntro(QWidget* parent) {
    auto* intro = new QWidget(parent);
    QVBoxLayout* layout = stackLayout(intro, kIntroSpacing);
    auto* heading = new QLabel(guideHeading(), intro);
    heading->setObjectName(QStringLiteral("guideHeading"));
    heading->setTextFormat(Qt::PlainText);
    scaledFont(heading, TextStyle::title3, std::nullopt, QFont::DemiBold);
    layout->addWidget(heading);
    QLabel* paragraph = helpRunningText(guideIntroduction(), intro);
    paragraph->setObjectName(QStringLiteral("guideIntroduction"));
    layout->addWidget(paragraph);
    return intro;
}

// Joins the pieces of one reference card from top to bottom: the lead paragraphs, one item for
// each row, then the closing text. The lead list is copied first because it arrives const and the
// rows are appended to it.
QWidget* referenceCard(const QString& title, const QList<QWidget*>& lead, const std::vector<ReferenceRow>& rows,
                       const QString& closing, QWidget* parent) {
    QList<QWidget*> pieces = lead;
    for (const ReferenceRow& row : rows) pieces << helpItem(row.name, row.explanation, parent);
    pieces << helpRunningText(closing, parent);
    return helpSection(title, pieces, parent);
}

}  // namespace

// Turns the guide's content into a page: the introduction, then one card for each section with its
// items in the order the content gives them. Text and layout stay apart, so a new section needs no
// change here.
QWidget* HelpPanel::guideContent(QWidget* parent) {
    auto* page = new QWidget(parent);
    QVBoxLayout* layout = stackLayout(page, kHelpPageSpacing);
    layout->addWidget(guideIntro(page));
    for (const GuideSection& section : guideSections()) {
        QList<QWidget*> items;
        for (const GuideItem& item : section.items) items << helpItem(item.title, item.explanation, page);
        layout->addWidget(helpSection(section.title, items, page));
    }
    // The stretch takes the spare height, so the cards stay together at the top.
    layout->addStretch(1);
    // Handed the page rather than single labels, so it is called after the last card has been
    // added.
    makeTextSelectable(*page);
    return page;
}

QWidget* HelpPanel::apiContent(QWidget* parent) {
    auto* page = new QWidget(parent);
    QVBoxLayout* layout = stackLayout(page, kHelpPageSpacing);
    layout->addWidget(oscHelpSection(page));
    layout->addWidget(timecodeControlHelpSection(page));
    layout->addStretch(1);
    makeTextSelectable(*page);
    return page;
}

// The introduction and each bullet become paragraphs of their own in the lead, ahead of the rows.
QWidget* HelpPanel::oscHelpSection(QWidget* parent) {
    QList<QWidget*> lead{helpRunningText(oscReferenceIntroduction(), parent)};
    for (const QString& bullet : oscReferenceBullets()) lead << helpRunningText(bullet, parent);
    return referenceCard(QStringLiteral("OSC Remote Control"), lead, oscReferenceRows(), oscReferenceExample(), parent);
}

// The steps pass as reference rows, so this card is put together the same way as the OSC one.
QWidget* HelpPanel::timecodeControlHelpSection(QWidget* parent) {
    return referenceCard(QStringLiteral("Timecode Control"), {helpRunningText(timecodeControlIntroduction(), parent)},
                         timecodeControlSteps(), timecodeControlClosing(), parent);
}

}  // namespace orvelo
