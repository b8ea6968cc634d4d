/*
 * Lays out one card of log-capture controls and redraws it from the LogCapture object. The buttons
 * only pass requests to the capture; what the page shows comes back through its changed signal,
 * which runs showCaptureState. That method reads the recording flag, the busy flag and the last
 * message afresh each time. The constructor calls it once at the end, when all widgets are in
 * place.
 */
#include "settingsui/HelpLogsPage.h"

#include "core/LogCapture.h"
#include "settingsui/HelpSection.h"
#include "settingsui/SettingsForm.h"
#include "ui/InterfaceScaling.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelo {
namespace {

constexpr int kLogsRowSpacing = 10;
// The snapshot button and its caption spell out 15 minutes as fixed text, so a change here needs
// the same change in both.
constexpr int kSnapshotMinutes = 15;
// A small indeterminate indicator beside the button, in design points.
constexpr int kProgressWidth = 60;
constexpr int kProgressHeight = 8;

QLabel* calloutText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    scaledFont(label, TextStyle::callout);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setWordWrap(true);
    return label;
}

// Moves the given widgets into a new row widget, which becomes their parent and so deletes them
// with itself. They stay together at the leading edge, as the trailing stretch takes the spare
// width.
QWidget* buttonRow(QWidget* parent, std::initializer_list<QWidget*> items) {
    auto* row = new QWidget(parent);
    QHBoxLayout* layout = rowLayout(row, kLogsRowSpacing);
    for (QWidget* item : items) {
        item->setParent(row);
        layout->addWidget(item, 0, Qt::AlignVCenter);
    }
    layout->addStretch();
    return row;
}

QPushButton* pageButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    scaledFont(button, TextStyle::body);
    return button;
}

}  // namespace

// The record button starts without text because showCaptureState gives it one that depends on the
// recording. The widgets are first made as children of the page and move into the card below. The
// capture is held by reference and must outlive the page.
HelpLogsPage::HelpLogsPage(LogCapture& capture, QWidget* parent)
    : QWidget(parent), capture_(capture), recordButton_(pageButton(QStringLiteral("recordButton"), QString(), this)),
      recordingMark_(new QLabel(QStringLiteral("\u25CF REC"), this)),
      snapshotButton_(pageButton(QStringLiteral("snapshotButton"), QStringLiteral("Save Last 15 Minutes"), this)),
      snapshotProgress_(new QProgressBar(this)), message_(new QLabel(this)) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(kHelpPageSpacing);
    QGroupBox* card = settingsSection(QStringLiteral("Log capture"), this);
    page->addWidget(card);
    page->addStretch();
    // Relies on settingsSection giving its box a QVBoxLayout; the cast does not check it.
    auto* content = static_cast<QVBoxLayout*>(card->layout());
    content->setSpacing(kLogsRowSpacing);

    content->addWidget(calloutText(
        QStringLiteral("When something misbehaves, capture a log and send the file with your report."), card));

    recordingMark_->setObjectName(QStringLiteral("recordingMark"));
    scaledFont(recordingMark_, TextStyle::caption, FontDesign::monospaced, QFont::Bold);
    QPalette red = recordingMark_->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    recordingMark_->setPalette(red);
    content->addWidget(buttonRow(card, {recordButton_, recordingMark_}));
    content->addWidget(
        captionText(QStringLiteral("Record: writes everything the program prints into a file until you "
                                   "stop it. Start it, reproduce the problem, stop it and send the file."),
                    card));

    snapshotProgress_->setObjectName(QStringLiteral("snapshotProgress"));
    // Equal limits of 0 turn the bar into a moving busy indicator, as the page knows only busy or
    // not busy.
    snapshotProgress_->setRange(0, 0);
    snapshotProgress_->setTextVisible(false);
    snapshotProgress_->setFixedSize(kProgressWidth, kProgressHeight);
    content->addWidget(buttonRow(card, {snapshotButton_, snapshotProgress_}));
    content->addWidget(captionText(QStringLiteral("Snapshot: collects the last 15 minutes of the program's system log "
                                                  "after the fact, for a problem that has already happened."),
                                   card));

    QPushButton* showFolder = pageButton(QStringLiteral("showFolderButton"), QStringLiteral("Show Logs Folder"), card);
    content->addWidget(buttonRow(card, {showFolder}));

    message_->setObjectName(QStringLiteral("logMessage"));
    // Without this Qt guesses the format, and a message containing angle brackets could be shown
    // as markup.
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message_->setForegroundRole(QPalette::PlaceholderText);
    scaledFont(message_, TextStyle::caption, FontDesign::monospaced);
    content->addWidget(message_);

    // The capture's state is read when the button is pressed, not when it was last drawn.
    connect(recordButton_, &QPushButton::clicked, this, [this] {
        if (capture_.isRecording())
            capture_.stopRecording();
        else
            capture_.startRecording();
    });
    connect(snapshotButton_, &QPushButton::clicked, this, [this] { capture_.saveSnapshot(kSnapshotMinutes); });
    connect(showFolder, &QPushButton::clicked, this, [this] { capture_.revealFolder(); });
    connect(&capture_, &LogCapture::changed, this, &HelpLogsPage::showCaptureState);
    showCaptureState();
}

void HelpLogsPage::showCaptureState() {
    const bool recording = capture_.isRecording();
    recordButton_->setText(recording ? QStringLiteral("Stop Recording") : QStringLiteral("Record Log"));
    recordButton_->setIcon(
        QIcon::fromTheme(recording ? QStringLiteral("media-playback-stop") : QStringLiteral("media-record")));
    recordingMark_->setVisible(recording);
    // Disabled while the capture is busy, so this page cannot ask for another snapshot in that
    // time. The record button stays usable, as it does not look at busy().
    snapshotButton_->setEnabled(!capture_.busy());
    snapshotProgress_->setVisible(capture_.busy());
    message_->setText(capture_.lastMessage());
    // An empty message hides the label, so it takes no room in the card.
    message_->setVisible(!capture_.lastMessage().isEmpty());
}

}  // namespace orvelo
