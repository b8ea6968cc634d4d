/*
 * Builds the rows of a pairing once, hiding and refilling them as the published state changes. The
 * constructor makes the rows, subscribes to the engine, media and settings signals, then draws;
 * each of those signals runs the same full redraw, which reads the state, turns it into texts,
 * tones and offers through the rules functions and writes these into the rows. The pairing record
 * is fixed for the section's life, so the role that decides which rows apply cannot change under
 * it. Buttons never edit the rows: they call the services, and the result comes back through the
 * signals.
 */
#include "syncui/BackupPairingSection.h"

#include "settings/AppSettings.h"
#include "settingsui/MiddleElidedLabel.h"
#include "settingsui/SettingsForm.h"
#include "settingsui/StatusDot.h"
#include "sync/SyncMirror.h"
#include "sync/media/SyncMedia.h"
#include "syncui/BackupPairingRules.h"
#include "syncui/MirrorModeBannerRules.h"
#include "syncui/PeerOutputComparison.h"
#include "syncui/SyncPanelMeasures.h"
#include "ui/ConfirmationPresenter.h"
#include "ui/FileChooser.h"
#include "ui/InterfaceScaling.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <initializer_list>
#include <vector>

namespace orvelo {
namespace {

constexpr int kLinkSpacing = 6;
constexpr int kLinkDot = 9;
constexpr int kPeerOutputSpacing = 2;
constexpr int kCopyFileMaxWidth = 220;

// Hands the label back so that it can be created and styled in one expression. The font is fixed
// for good here; colours are set separately.
QLabel* monospacedCaption(QLabel* label) {
    scaledFont(label, TextStyle::caption, FontDesign::monospaced);
    return label;
}

// A caption in a colour of its own, wrapped.
QLabel* warningText(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    scaledFont(label, TextStyle::caption);
    label->setWordWrap(true);
    return label;
}

QPushButton* button(const QString& text, const QString& name, QWidget* parent) {
    auto* made = new QPushButton(text, parent);
    made->setObjectName(name);
    return made;
}

// Shows a full-width warning row only when the gate is open and there is a text. With the gate
// closed a text that exists is not written either, so a hidden label may hold an old one. The
// label must already be a row of the form, because setRowVisible finds the row by its widget and
// collapses it together with its spacing.
void showOptional(QFormLayout& form, QLabel& label, const std::optional<QString>& text, bool gate) {
    const bool shown = gate && text.has_value();
    if (shown) label.setText(*text);
    form.setRowVisible(&label, shown);
}

}  // namespace

// The rows must exist before redraw() runs, since it writes through the widget pointers, which are
// null until buildRows() has set them. The first redraw is needed because the signals report later
// changes only.
BackupPairingSection::BackupPairingSection(const BackupPageServices& services, SyncPairing pairing, QWidget* parent)
    : QWidget(parent), services_(services), pairing_(std::move(pairing)) {
    buildRows();
    observe();
    redraw();
}

// Creates every row for both roles, in the order they appear on screen; redraw() then hides those
// that do not apply. Texts that depend on the pairing record alone, like the peer's name, are set
// here and not touched again.
void BackupPairingSection::buildRows() {
    form_ = new QFormLayout(this);
    form_->setContentsMargins(0, 0, 0, 0);
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // A row whose controls do not fit beside its label goes under it, so that the page keeps
    // within the Settings window's width.
    form_->setRowWrapPolicy(QFormLayout::WrapLongRows);

    role_ = new QLabel(this);
    role_->setObjectName(QStringLiteral("role"));
    scaledFont(role_, TextStyle::body, FontDesign::monospaced);
    form_->addRow(QStringLiteral("This machine"), role_);

    auto* peerName = new QLabel(pairing_.peerName, this);
    peerName->setObjectName(QStringLiteral("peerName"));
    // QLabel guesses the format by default, so a name containing tags would be drawn as rich text
    // instead of as it is written.
    peerName->setTextFormat(Qt::PlainText);
    form_->addRow(QStringLiteral("Paired with"), peerName);

    linkRow_ = new QWidget(this);
    QHBoxLayout* link = rowLayout(linkRow_, kLinkSpacing);
    linkDot_ = new StatusDot(linkRow_);
    linkDot_->setDiameter(kLinkDot);
    linkText_ = new QLabel(linkRow_);
    linkText_->setObjectName(QStringLiteral("linkText"));
    scaledFont(linkText_, TextStyle::body);
    link->addWidget(linkDot_, 0, Qt::AlignVCenter);
    link->addWidget(linkText_, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, which keeps the dot and its text together at the leading
    // edge.
    link->addStretch(1);
    form_->addRow(QStringLiteral("Link"), linkRow_);

    buildPeerRows();
    buildFolderRows();
    buildMediaRows();

    // A row added without a label spans both columns, so the stretch can push the button to the
    // trailing edge of the whole form.
    auto* unpairRow = new QWidget(this);
    QHBoxLayout* unpairLayout = rowLayout(unpairRow);
    unpairLayout->addStretch(1);
    QPushButton* unpairButton = button(QStringLiteral("Unpair…"), QStringLiteral("unpair"), unpairRow);
    connect(unpairButton, &QPushButton::clicked, this, &BackupPairingSection::unpair);
    unpairLayout->addWidget(unpairButton);
    form_->addRow(unpairRow);
}

void BackupPairingSection::buildPeerRows() {
    peerBuild_ = new QLabel(this);
    peerBuild_->setObjectName(QStringLiteral("peerBuild"));
    form_->addRow(QStringLiteral("Peer build"), peerBuild_);
    webWarning_ = warningText(QStringLiteral("webWarning"), this);
    seekWarning_ = warningText(QStringLiteral("seekWarning"), this);
    loopWarning_ = warningText(QStringLiteral("loopWarning"), this);
    for (QLabel* warning : {webWarning_, seekWarning_, loopWarning_}) {
        // The tone of these warnings never varies, so one painting is enough; the output line is
        // painted again on each redraw because its tone depends on the comparison.
        paint(*warning, Tone::orange);
        form_->addRow(warning);
    }

    peerOutputRow_ = new QWidget(this);
    auto* output = new QVBoxLayout(peerOutputRow_);
    output->setContentsMargins(0, 0, 0, 0);
    output->setSpacing(kPeerOutputSpacing);
    peerOutputLine_ = new QLabel(peerOutputRow_);
    peerOutputLine_->setObjectName(QStringLiteral("peerOutputLine"));
    scaledFont(peerOutputLine_, TextStyle::body);
    peerOutputDetail_ = captionText(QString(), peerOutputRow_);
    peerOutputDetail_->setObjectName(QStringLiteral("peerOutputDetail"));
    // Without word wrap the label breaks only where the text itself has a line break.
    peerOutputDetail_->setWordWrap(false);
    for (QLabel* line : {peerOutputLine_, peerOutputDetail_}) {
        // Two alignments are needed: this one lines up the text inside the label, and the one
        // given to the layout keeps the label itself against the trailing edge.
        line->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        output->addWidget(line, 0, Qt::AlignTrailing);
    }
    form_->addRow(QStringLiteral("Peer output"), peerOutputRow_);

    parityRow_ = new QWidget(this);
    QHBoxLayout* parity = rowLayout(parityRow_, kFormRowSpacing);
    parityText_ = captionText(QString(), parityRow_);
    parityText_->setObjectName(QStringLiteral("parityText"));
    matchButton_ = button(QStringLiteral("Match output settings"), QStringLiteral("matchOutput"), parityRow_);
    connect(matchButton_, &QPushButton::clicked, this, &BackupPairingSection::matchOutputSettings);
    // The text holds the stretch, so it fills the row when showPeer() hides the button and offers
    // a text alone.
    parity->addWidget(parityText_, 1, Qt::AlignVCenter);
    parity->addWidget(matchButton_, 0, Qt::AlignVCenter);
    form_->addRow(parityRow_);
}

void BackupPairingSection::buildFolderRows() {
    folderRow_ = new QWidget(this);
    QHBoxLayout* folder = rowLayout(folderRow_, kFormRowSpacing);
    folderPath_ = new MiddleElidedLabel(folderRow_);
    folderPath_->setObjectName(QStringLiteral("folderPath"));
    monospacedCaption(folderPath_);
    folderPath_->setForegroundRole(QPalette::PlaceholderText);
    QPushButton* choose = button(QStringLiteral("Choose folder"), QStringLiteral("chooseFolder"), folderRow_);
    connect(choose, &QPushButton::clicked, this, &BackupPairingSection::chooseRemoteFolder);
    clearButton_ = button(QStringLiteral("Clear"), QStringLiteral("clearFolder"), folderRow_);
    connect(clearButton_, &QPushButton::clicked, this, &BackupPairingSection::clearRemoteFolder);
    // The path takes whatever width the buttons leave, also when Clear is hidden.
    folder->addWidget(folderPath_, 1);
    folder->addWidget(choose);
    folder->addWidget(clearButton_);
    form_->addRow(QStringLiteral("Main show folder on backup machine"), folderRow_);

    folderHelp_ = captionText(QString(), this);
    folderHelp_->setObjectName(QStringLiteral("folderHelp"));
    form_->addRow(folderHelp_);
    ownMachineWarning_ = warningText(QStringLiteral("ownMachineWarning"), this);
    // The wording does not depend on the path, so it is set once and redraw() decides only whether
    // the row shows.
    ownMachineWarning_->setText(ownMachineWarning());
    paint(*ownMachineWarning_, Tone::orange);
    form_->addRow(ownMachineWarning_);
}

// Two rows carry the same label on purpose: showMedia() shows at most one of them, the report
// while no folder is chosen and the scan row once there is one. The copy row is an addition to the
// scan row.
void BackupPairingSection::buildMediaRows() {
    reportText_ = monospacedCaption(new QLabel(this));
    reportText_->setObjectName(QStringLiteral("reportText"));
    form_->addRow(QStringLiteral("Media on backup"), reportText_);

    scanRow_ = new QWidget(this);
    QHBoxLayout* scan = rowLayout(scanRow_, kFormRowSpacing);
    scanText_ = monospacedCaption(new QLabel(scanRow_));
    scanText_->setObjectName(QStringLiteral("scanText"));
    scanButton_ = button(QStringLiteral("Scan"), QStringLiteral("scan"), scanRow_);
    copyMissingButton_ = button(QStringLiteral("Copy missing"), QStringLiteral("copyMissing"), scanRow_);
    replaceAllButton_ = button(QStringLiteral("Replace all…"), QStringLiteral("replaceAll"), scanRow_);
    replaceAllButton_->setToolTip(
        QStringLiteral("Copy every referenced file to the backup's show folder, overwriting same-named files already "
                       "there."));
    // Capturing this reference by reference binds the lambdas to the media object itself, not to
    // the local name, so they stay valid after the function returns. Passing the section as
    // context drops the connections when it is destroyed.
    SyncMedia& media = services_.media;
    connect(scanButton_, &QPushButton::clicked, this, [&media] { media.rescanRemote(); });
    connect(copyMissingButton_, &QPushButton::clicked, this, [&media] { media.copyMissing(); });
    // This goes through a question first because it overwrites files, while the other two buttons
    // act at once.
    connect(replaceAllButton_, &QPushButton::clicked, this, &BackupPairingSection::replaceAll);
    scan->addWidget(scanText_, 1);
    for (QPushButton* action : {scanButton_, copyMissingButton_, replaceAllButton_}) scan->addWidget(action);
    form_->addRow(QStringLiteral("Media on backup"), scanRow_);

    copyRow_ = new QWidget(this);
    QHBoxLayout* copy = rowLayout(copyRow_, kFormRowSpacing);
    copyCount_ = monospacedCaption(new QLabel(copyRow_));
    copyCount_->setObjectName(QStringLiteral("copyCount"));
    copyCount_->setForegroundRole(QPalette::PlaceholderText);
    copyBar_ = new QProgressBar(copyRow_);
    copyBar_->setObjectName(QStringLiteral("copyBar"));
    // showMedia() multiplies the progress by the same constant, so range and scaling have to
    // change together.
    copyBar_->setRange(0, kCopyBarSteps);
    copyBar_->setTextVisible(false);
    copyFile_ = new MiddleElidedLabel(copyRow_);
    copyFile_->setObjectName(QStringLiteral("copyFile"));
    monospacedCaption(copyFile_);
    copyFile_->setForegroundRole(QPalette::PlaceholderText);
    // Its whole text when the row has room, elided in the middle when not.
    copyFile_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The cap stops a long file name from squeezing the bar, which gets the remaining width
    // through its stretch.
    copyFile_->setMaximumWidth(kCopyFileMaxWidth);
    copyFile_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    copy->addWidget(copyCount_, 0, Qt::AlignVCenter);
    copy->addWidget(copyBar_, 1, Qt::AlignVCenter);
    copy->addWidget(copyFile_, 0, Qt::AlignVCenter);
    form_->addRow(copyRow_);
}

// Connects everything to the one redraw, so no signal needs to say what changed. The section is
// the context object, which ends the connections with it.
void BackupPairingSection::observe() {
    const auto follow = [this] { redraw(); };
    SyncEngine& engine = services_.engine;
    // The braced list needs one common type, so only signals with the same signature fit in it;
    // one with other parameters needs a connect of its own.
    for (auto signal : {&SyncEngine::linkStateChanged, &SyncEngine::peerChanged, &SyncEngine::pairingChanged})
        connect(&engine, signal, this, follow);
    SyncMedia& media = services_.media;
    for (auto signal : {&SyncMedia::progressChanged, &SyncMedia::scanChanged, &SyncMedia::reportChanged})
        connect(&media, signal, this, follow);
    // The remote folder, and every setting the local output snapshot is made of.
    AppSettings& settings = services_.settings;
    std::vector<SettingBase*> followed = localSnapshotSettings(settings);
    // Following the path is what brings a chosen or cleared folder onto the screen, as neither of
    // those actions redraws by itself.
    followed.push_back(&settings.syncRemoteShowFolderPath);
    for (SettingBase* setting : followed) connect(setting, &SettingBase::changed, this, follow);
}

// Can be run at any time and any number of times: it derives each row from the current state and
// does not rely on what was drawn before.
void BackupPairingSection::redraw() {
    const SyncEngine& engine = services_.engine;
    const TonedText role = roleFace(pairing_.role);
    role_->setText(role.text);
    paint(*role_, role.tone);
    const TonedText link = linkFace(engine.linkState());
    // The section never switches the dot on; the link's tone is given to its off colour instead.
    linkDot_->setOffColor(toneColor(link.tone));
    linkDot_->update();
    linkText_->setText(link.text);

    const bool peerShown = peerGroupVisible(engine.peerBuild(), engine.linkState());
    showPeer(peerShown);
    const bool primary = pairing_.role == SyncRole::primary;
    // The cast gives the braced list a single element type, as a QWidget pointer and a QLabel
    // pointer would not deduce to one.
    for (QWidget* row : {folderRow_, static_cast<QWidget*>(folderHelp_)}) form_->setRowVisible(row, primary);
    if (primary) showFolder();
    // A path in this user's own home is taken as a sign that the folder is on this machine and not
    // on the backup. The warning only informs: the media buttons do not depend on it.
    form_->setRowVisible(ownMachineWarning_,
                         primary && isInsideHome(services_.settings.syncRemoteShowFolderPath.value(), services_.home));
    showMedia(!services_.settings.syncRemoteShowFolderPath.value().isEmpty());
}

// Fills the labels even while the rows are hidden; visibility alone follows the gate.
void BackupPairingSection::showPeer(bool peerShown) {
    const SyncEngine& engine = services_.engine;
    const qint64 build = engine.peerBuild();
    form_->setRowVisible(peerBuild_, peerShown);
    form_->setRowVisible(peerOutputRow_, peerShown);
    peerBuild_->setText(QString::number(build));
    showOptional(*form_, *webWarning_, webPageWarning(pairing_.role, build, services_.mirror.projectHasWebRows()),
                 peerShown);
    showOptional(*form_, *seekWarning_, seekWarning(build), peerShown);
    showOptional(*form_, *loopWarning_, loopWarning(build, services_.mirror.projectHasLoopTransitions()), peerShown);

    const PeerOutputComparison comparison =
        compareWithPeer(engine, services_.settings, services_.parity.outputs, pairing_.role);
    // Kept so that the match button hands over the very snapshot the row was drawn from. It is
    // empty when the comparison has no peer output.
    drawnPeerOutput_ = comparison.peer;
    const PeerOutputFace face = peerOutputFace(drawnPeerOutput_, engine.peerOutputKind(), comparison.differences);
    peerOutputLine_->setText(face.line.text);
    paint(*peerOutputLine_, face.line.tone);
    // The detail label sits inside the row's container and is no form row itself, so it is hidden
    // directly and the line above it stays.
    peerOutputDetail_->setVisible(face.detail.has_value());
    peerOutputDetail_->setText(face.detail.value_or(QString()));

    // The default offers nothing, so the row stays hidden when the peer is not shown or has sent
    // no snapshot; the test also guards the access to its kind. With noOutputText the row shows
    // its text and the button is hidden.
    ParityRow parity;
    if (peerShown && drawnPeerOutput_)
        parity = parityRow(pairing_.role, comparison.matchable, comparison.differences, drawnPeerOutput_->kind);
    form_->setRowVisible(parityRow_, parity.offer != ParityOffer::nothing);
    parityText_->setText(parity.text);
    matchButton_->setVisible(parity.offer == ParityOffer::matchButton);
}

void BackupPairingSection::showFolder() {
    const QString& path = services_.settings.syncRemoteShowFolderPath.value();
    folderPath_->setText(remoteFolderPathText(path));
    clearButton_->setVisible(!path.isEmpty());
    folderHelp_->setText(remoteFolderHelpText(path));
}

// On the Primary without a folder only the report row shows; with a folder the scan row shows,
// joined by the copy row while files are being copied. On the Backup all three are hidden.
void BackupPairingSection::showMedia(bool folderChosen) {
    const bool primary = pairing_.role == SyncRole::primary;
    const SyncMedia& media = services_.media;
    form_->setRowVisible(reportText_, primary && !folderChosen);
    form_->setRowVisible(scanRow_, primary && folderChosen);
    form_->setRowVisible(copyRow_, primary && folderChosen && media.isSyncing());
    // This comes after the visibility calls, so that the Backup still gets its rows hidden.
    if (!primary) return;
    const TonedText report = backupReportFace(media.backupReportRan(), media.backupReportPresent(),
                                              media.backupReportMissing(), services_.engine.linkState());
    reportText_->setText(report.text);
    paint(*reportText_, report.tone);
    const TonedText scan = scanStatusFace(media.scanRan(), media.scanFound(), media.scanMissing());
    scanText_->setText(scan.text);
    paint(*scanText_, scan.tone);
    const MediaButtons enabled = mediaButtons(media.isSyncing(), media.scanRan(), media.scanMissing());
    scanButton_->setEnabled(enabled.scan);
    copyMissingButton_->setEnabled(enabled.copyMissing);
    replaceAllButton_->setEnabled(enabled.replaceAll);

    // Stopping here leaves old values in the copy row, which is hidden whenever no copy runs.
    if (!media.isSyncing()) return;
    copyCount_->setText(copyingText(media.doneFiles(), media.totalFiles()));
    // The cast rounds down, so the bar is full only when the progress reaches 1 and not shortly
    // before.
    copyBar_->setValue(static_cast<int>(media.overallProgress() * kCopyBarSteps));
    const bool hasFile = !media.currentFileName().isEmpty();
    copyFile_->setVisible(hasFile);
    copyFile_->setText(hasFile ? currentFileText(media.currentFileName(), media.currentFileProgress()) : QString());
}

// Secondary and primary text take their colours from this widget and its palette, the remaining
// tones from the shared tone colours. The colour is looked up at the time of the call.
void BackupPairingSection::paint(QLabel& label, Tone tone) const {
    switch (tone) {
    case Tone::secondary: colourText(label, secondaryTextColor(*this)); return;
    case Tone::primary: colourText(label, palette().color(QPalette::WindowText)); return;
    default: colourText(label, toneColor(tone)); return;
    }
}

void BackupPairingSection::matchOutputSettings() {
    // The qualifier is needed because the member function of the same name hides the free one
    // inside this class.
    orvelo::matchOutputSettings(services_.engine, pairing_.role, drawnPeerOutput_, services_.settings,
                                services_.parity);
}

void BackupPairingSection::chooseRemoteFolder() {
    FileChooserRequest request;
    request.title = QStringLiteral("Choose the show folder on the backup machine");
    request.folder = true;
    request.message = QStringLiteral(
        "Navigate to the backup machine's show folder as this machine sees it (a mounted network share, or any "
        "reachable path).");
    // The chooser answers later; the section may be gone by then.
    services_.folderChooser.chooseFileToOpen(request, [settings = &services_.settings, media = &services_.media,
                                                       mirror = &services_.mirror](std::optional<QString> path) {
        // Cancelling or an empty answer keeps the folder already set; removing it is left to the
        // Clear button.
        if (!path || path->isEmpty()) return;
        // The path is stored first because the calls after it are not given it. The last push is
        // forgotten before the new one is requested, since the reverse order would forget the push
        // just made.
        settings->syncRemoteShowFolderPath.set(*path);
        media->remoteFolderChanged();
        mirror->forgetLastPush();
        mirror->pushIfPrimary(true, true);
    });
}

void BackupPairingSection::clearRemoteFolder() {
    // An empty path means no folder: the redraw it triggers hides Clear and replaces the scan row
    // with the report row.
    services_.settings.syncRemoteShowFolderPath.set(QString());
    services_.media.remoteFolderChanged();
}

void BackupPairingSection::replaceAll() {
    // The path serves the wording of the question only; the copy itself is started without it.
    const QString path = services_.settings.syncRemoteShowFolderPath.value();
    services_.confirmations.confirm(
        ConfirmationRequest{
            QStringLiteral("Replace all media on the backup?"),
            QStringLiteral("Every file the project uses is copied into “") + path +
                QStringLiteral("”, overwriting the backup's files of the same name there."),
            QStringLiteral("Replace All"),
        },
        [media = &services_.media](bool confirmed) {
            if (confirmed) media->replaceAllOnRemote();
        });
}

void BackupPairingSection::unpair() {
    services_.confirmations.confirm(
        ConfirmationRequest{
            QStringLiteral("Unpair from ") + pairing_.peerName + QLatin1Char('?'),
            QStringLiteral("Both machines forget this pairing. To work as a pair again, pair them anew and compare "
                           "the code on both screens."),
            QStringLiteral("Unpair"),
        },
        [engine = &services_.engine](bool confirmed) {
            if (confirmed) engine->unpair();
        });
}

}  // namespace orvelo
