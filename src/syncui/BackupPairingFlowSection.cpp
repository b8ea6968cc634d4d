/*
 * Shows the code of a pairing under way and the engine's last error, each hidden when it has
 * nothing to say. Both are read from the engine in redraw(), which runs once at construction and
 * again whenever the code or the error changes.
 */
#include "syncui/BackupPairingFlowSection.h"

#include "settingsui/SettingsForm.h"
#include "settingsui/WarningLabel.h"
#include "sync/SyncEngine.h"
#include "syncui/PairingCodeText.h"
#include "ui/InterfaceScaling.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvelo {

BackupPairingFlowSection::BackupPairingFlowSection(SyncEngine& engine, QWidget* parent)
    : QWidget(parent), engine_(engine) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The other operator is asked to pair only when both screens show the same code; this
    // machine shows its side of it while the answer is awaited.
    codeRow_ = new QWidget(this);
    QHBoxLayout* codeLayout = rowLayout(codeRow_);
    codeLayout->addWidget(
        captionText(QStringLiteral("Waiting for the other machine's operator. Pair only if it shows the same code:"),
                    codeRow_),
        1);
    code_ = new QLabel(codeRow_);
    code_->setObjectName(QStringLiteral("pairingCode"));
    scaledFont(code_, TextStyle::title2, FontDesign::monospaced, QFont::Bold);
    codeLayout->addWidget(code_);
    layout->addWidget(codeRow_);
    error_ = new WarningLabel(QStringLiteral("exclamationmark.triangle"), {}, this);
    error_->setObjectName(QStringLiteral("linkError"));
    layout->addWidget(error_);
    connect(&engine, &SyncEngine::pairingCodeChanged, this, &BackupPairingFlowSection::redraw);
    connect(&engine, &SyncEngine::lastErrorChanged, this, &BackupPairingFlowSection::redraw);
    redraw();
}

void BackupPairingFlowSection::redraw() {
    const std::optional<QString>& code = engine_.pairingCode();
    // A code alone is not enough: once the engine holds a pairing the row hides, even if the code
    // is still set.
    codeRow_->setVisible(code && !engine_.pairing());
    // Written even while the row is hidden; value_or() covers the missing code, on which value()
    // would throw.
    code_->setText(groupedPairingCode(code.value_or(QString())));
    // An empty error string means no failure, so the engine clearing its error also removes the
    // row.
    error_->setVisible(!engine_.lastError().isEmpty());
    error_->setText(engine_.lastError());
}

}  // namespace orvelo
