/*
 * Builds one column of widgets for the machine's role, then refills it from the sync objects
 * whenever they signal a change. The constructor fixes the role, and building, connecting and
 * drawing all branch on it, so widgets made for one role are touched only in that role's branch.
 * Drawing compares each list with the one last drawn and swaps in a new row container only when
 * they differ. Clicks do not edit the rows: they change the overrides in the sync object, and its
 * signals bring the result back through the same redraw.
 */
#include "syncui/BackupSettingsSyncSection.h"

#include "settings/ProjectSettingsSync.h"
#include "settingsui/SettingsForm.h"
#include "settingsui/StatusDot.h"
#include "settingsui/WarningLabel.h"
#include "syncui/BackupSettingsSyncRules.h"
#include "ui/InterfaceScaling.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelo {
namespace {

constexpr int kStatusSpacing = 6;
constexpr int kStatusDot = 9;
constexpr int kKeptLocalSpacing = 8;

// Hidden while empty, so that an empty list takes no room between the rows.
QWidget* listRows(QWidget* parent) {
    auto* rows = new QWidget(parent);
    auto* layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    rows->hide();
    return rows;
}

// A list's rows are made anew when it changes; the old ones go once the event that changed
// it (a click on one of their buttons, say) is over.
QWidget* replaceRows(QVBoxLayout& layout, QWidget* old, QWidget* parent) {
    QWidget* rows = listRows(parent);
    // The new container takes the old one's place in the column. replaceWidget returns the old
    // layout item, which the caller owns; deleting it leaves the widget itself alive, so that is
    // hidden at once and deleted later.
    delete layout.replaceWidget(old, rows);
    old->hide();
    old->deleteLater();
    return rows;
}

// The warning symbol with a message that did not take, both in orange.
QWidget* attentionRow(const QString& message, QWidget* parent) {
    auto* warning = new WarningLabel(QStringLiteral("exclamationmark.triangle.fill"), message, parent);
    warning->setObjectName(QStringLiteral("settingAttention"));
    warning->setTextColor(toneColor(Tone::orange));
    return warning;
}

}  // namespace

// The order matters: redraw uses the widgets that buildRows creates. Drawing once at the end shows
// the present state without waiting for a first signal.
BackupSettingsSyncSection::BackupSettingsSyncSection(const BackupPageServices& services, const SyncPairing& pairing,
                                                     QWidget* parent)
    : QWidget(parent), services_(services), role_(pairing.role) {
    buildRows();
    observe();
    redraw();
}

void BackupSettingsSyncSection::buildRows() {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);

    auto* status = new QWidget(this);
    QHBoxLayout* statusLayout = rowLayout(status, kStatusSpacing);
    statusDot_ = new StatusDot(status);
    statusDot_->setObjectName(QStringLiteral("settingsStatusDot"));
    statusDot_->setDiameter(kStatusDot);
    statusText_ = new QLabel(status);
    statusText_->setObjectName(QStringLiteral("settingsStatus"));
    statusText_->setWordWrap(true);
    scaledFont(statusText_, TextStyle::body);
    statusLayout->addWidget(statusDot_, 0, Qt::AlignVCenter);
    statusLayout->addWidget(statusText_, 1, Qt::AlignVCenter);
    layout_->addWidget(status);

    // Just one of the two members is set: the Backup gets rows with buttons, the Primary a single
    // line of text. The other stays null, so code that uses either must check the role first.
    if (role_ == SyncRole::backup) {
        keptLocalRows_ = listRows(this);
        layout_->addWidget(keptLocalRows_);
    } else {
        keptLocalLine_ = captionText(QString(), this);
        keptLocalLine_->setObjectName(QStringLiteral("keptLocalLine"));
        // The labels come from the other machine; as plain text, a "<" in one is shown as it is
        // and not taken for markup.
        keptLocalLine_->setTextFormat(Qt::PlainText);
        layout_->addWidget(keptLocalLine_);
    }
    attentionRows_ = listRows(this);
    layout_->addWidget(attentionRows_);

    // On the Primary resetAll_ stays null, which is why redraw enables it in the Backup's branch
    // only.
    if (role_ != SyncRole::backup) return;
    auto* reset = new QWidget(this);
    QHBoxLayout* resetLayout = rowLayout(reset);
    resetLayout->addStretch(1);
    resetAll_ = new QPushButton(QStringLiteral("Reset all to Primary"), reset);
    resetAll_->setObjectName(QStringLiteral("resetAllToPrimary"));
    connect(resetAll_, &QPushButton::clicked, this, &BackupSettingsSyncSection::resetAll);
    resetLayout->addWidget(resetAll_);
    layout_->addWidget(reset);
}

void BackupSettingsSyncSection::observe() {
    const auto follow = [this] { redraw(); };
    if (role_ == SyncRole::backup) {
        ProjectSettingsSync& sync = services_.projectSettings;
        // Looping over the signals works only while both have the same member pointer type; one
        // with other parameters needs its own connect. Passing this as context ends the
        // connections with the section.
        for (auto signal : {&ProjectSettingsSync::reportChanged, &ProjectSettingsSync::overridesChanged})
            connect(&sync, signal, this, follow);
        return;
    }
    SyncEngine& engine = services_.engine;
    for (auto signal : {&SyncEngine::peerChanged, &SyncEngine::linkStateChanged})
        connect(&engine, signal, this, follow);
}

// Reads everything afresh from the source for this role, so it can run at any time after buildRows
// and repeated calls do no harm. Both branches fill the status, which is drawn once at the end.
void BackupSettingsSyncSection::redraw() {
    TonedText status;
    if (role_ == SyncRole::backup) {
        const SettingsSyncReport& report = services_.projectSettings.report();
        status = backupSettingsStatus(report);
        showKeptLocal(report.overrides);
        showAttention(report.attention);
        resetAll_->setEnabled(resetAllEnabled(report));
    } else {
        const SyncEngine& engine = services_.engine;
        status = primarySettingsStatus(engine.linkState(), engine.peerBuild(), engine.peerSettingsOverrides(),
                                       engine.peerSettingsAttention());
        // The lists last received stay while the link is away.
        keptLocalLine_->setVisible(!engine.peerSettingsOverrides().isEmpty());
        keptLocalLine_->setText(keptLocalLine(engine.peerSettingsOverrides()));
        showAttention(engine.peerSettingsAttention());
    }
    // The section does not switch the dot on, so the tone goes into its off colour.
    statusDot_->setOffColor(toneColor(status.tone));
    statusText_->setText(status.text);
}

void BackupSettingsSyncSection::showKeptLocal(const QStringList& labels) {
    // Both start out empty, matching the hidden container from buildRows, so a first empty list
    // needs no work. The comparison includes order: the same labels in another order are drawn
    // anew. Returning early keeps the existing buttons when a signal changed something else.
    if (labels == drawnKeptLocal_) return;
    drawnKeptLocal_ = labels;
    keptLocalRows_ = replaceRows(*layout_, keptLocalRows_, this);
    for (const QString& label : labels) keptLocalRows_->layout()->addWidget(keptLocalRow(label, keptLocalRows_));
    // The container was hidden explicitly when made, so filling it is not enough to show it.
    keptLocalRows_->setVisible(!labels.isEmpty());
}

// Looks up the setting's key from its label while the row is built, and the button's handler keeps
// its own copy of the key, so a click needs no further lookup.
QWidget* BackupSettingsSyncSection::keptLocalRow(const QString& label, QWidget* parent) {
    auto* content = new QWidget;
    QHBoxLayout* layout = rowLayout(content, kKeptLocalSpacing);
    QLabel* changed = captionText(QStringLiteral("changed on this machine"), content);
    changed->setWordWrap(false);
    layout->addWidget(changed, 0, Qt::AlignVCenter);
    // Labels come from the registry; one it lacks gets no button.
    if (const std::optional<QString> key = settingKeyOfLabel(services_.registry, label)) {
        auto* use = new QPushButton(QStringLiteral("Use Primary's"), content);
        use->setObjectName(QStringLiteral("usePrimarys"));
        connect(use, &QPushButton::clicked, this, [this, key = *key] { usePrimarys(key); });
        layout->addWidget(use, 0, Qt::AlignVCenter);
    }
    QWidget* row = labelledRow(label, content, parent);
    row->setObjectName(QStringLiteral("keptLocal"));
    // The rows share one object name, so this property tells which setting a row stands for.
    row->setProperty("settingLabel", label);
    return row;
}

void BackupSettingsSyncSection::showAttention(const QStringList& messages) {
    if (messages == drawnAttention_) return;
    drawnAttention_ = messages;
    attentionRows_ = replaceRows(*layout_, attentionRows_, this);
    for (const QString& message : messages) attentionRows_->layout()->addWidget(attentionRow(message, attentionRows_));
    attentionRows_->setVisible(!messages.isEmpty());
}

// Replaces the whole override map, so a key missing from it counts as handed back. The map is set
// before it is persisted and before the labels are refreshed, so that both work from the new one.
void BackupSettingsSyncSection::keepOnly(SettingValueMap kept) {
    ProjectSettingsSync& sync = services_.projectSettings;
    sync.setOverrides(std::move(kept));
    sync.persistOverrides();
    sync.refreshOverrideLabels();
    // Last, so that the Primary's values reach the settings no longer kept.
    const std::optional<ProjectSettings> remote = sync.lastRemote();
    sync.applyRemote(remote);
}

void BackupSettingsSyncSection::usePrimarys(const QString& key) {
    // Works on a copy and removes one key: with three settings kept, the other two remain. A key
    // no longer in the map changes nothing.
    SettingValueMap kept = services_.projectSettings.overrides();
    kept.remove(key);
    keepOnly(std::move(kept));
}

// An empty map keeps nothing, so every setting goes back to the Primary's values.
void BackupSettingsSyncSection::resetAll() { keepOnly({}); }

QWidget* makeSettingsSyncSection(const BackupPageServices& services, const SyncPairing& pairing, QWidget* parent) {
    return settingsSection(QStringLiteral("Project settings"), new BackupSettingsSyncSection(services, pairing),
                           settingsSyncExplanation(pairing.role), parent);
}

}  // namespace orvelo
