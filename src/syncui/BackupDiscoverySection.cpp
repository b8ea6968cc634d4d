/*
 * Lists the machines the engine has found, or a searching label while there are none. The
 * constructor draws once and then follows candidatesChanged; each redraw discards every row and
 * builds new ones from the engine's current list. A row's button hands startPairing the call that
 * begins pairing with that row's candidate.
 */
#include "syncui/BackupDiscoverySection.h"

#include "settingsui/SettingsForm.h"
#include "sync/SyncEngine.h"
#include "syncui/PairingStart.h"
#include "ui/InterfaceScaling.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelo {

namespace {

constexpr int kLineSpacing = 2;

// One found machine: its name and build, and the button that pairs with it.
QWidget* candidateRow(SyncEngine& engine, ConfirmationPresenter& confirmations, const SyncPeerCandidate& candidate,
                      QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("candidate"));
    QHBoxLayout* layout = rowLayout(row);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(kLineSpacing);
    auto* name = new QLabel(candidate.name, row);
    // A label left to detect its format could render a name as rich text; this shows any markup
    // literally.
    name->setTextFormat(Qt::PlainText);
    scaledFont(name, TextStyle::body);
    lines->addWidget(name);
    QLabel* build = captionText(QStringLiteral("ORVELO build ") + candidate.build, row);
    build->setTextFormat(Qt::PlainText);
    build->setWordWrap(false);
    lines->addWidget(build);
    layout->addLayout(lines);
    layout->addStretch();
    auto* pair = new QPushButton(QStringLiteral("Pair as my Backup"), row);
    // The candidate is captured by value, because the list it came from may change while the row
    // is shown. The engine and the presenter are captured by reference and must outlive the row.
    QObject::connect(pair, &QPushButton::clicked, row, [&engine, &confirmations, candidate] {
        startPairing(engine, confirmations, [&engine, candidate] { engine.beginPairing(candidate); });
    });
    layout->addWidget(pair);
    return row;
}

}  // namespace

BackupDiscoverySection::BackupDiscoverySection(SyncEngine& engine, ConfirmationPresenter& confirmations,
                                               QWidget* parent)
    : QWidget(parent), engine_(engine), confirmations_(confirmations) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    searching_ = new QLabel(QStringLiteral("Searching for ORVELO on the network…"), this);
    searching_->setObjectName(QStringLiteral("searching"));
    scaledFont(searching_, TextStyle::body);
    searching_->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(searching_);
    candidates_ = new QVBoxLayout;
    layout->addLayout(candidates_);
    connect(&engine, &SyncEngine::candidatesChanged, this, &BackupDiscoverySection::redraw);
    redraw();
}

void BackupDiscoverySection::redraw() {
    searching_->setVisible(engine_.candidates().isEmpty());
    // Taking index 0 moves the rest down, and null ends the loop once the layout is empty. A
    // layout item does not own its widget, so both are deleted.
    while (QLayoutItem* item = candidates_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const SyncPeerCandidate& candidate : engine_.candidates())
        candidates_->addWidget(candidateRow(engine_, confirmations_, candidate, this));
}

}  // namespace orvelo
