/*
 * Shows where this machine can be dialled and starts a pairing with a typed host and port. Each
 * edit, a network change and a new interface choice lead to redraw(), which refreshes the address
 * line and the button together. The interface list comes from outside through showInterfaces();
 * until then it is empty, so a listening machine reads "no network". A click runs
 * connectToTyped(), which hands startPairing() the call to make on the engine.
 */
#include "syncui/BackupManualConnectSection.h"

#include "settings/AppSettings.h"
#include "settingsui/SettingsForm.h"
#include "syncui/BackupPageRules.h"
#include "syncui/PairingStart.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelo {

namespace {
constexpr int kFieldSpacing = 6;
}

BackupManualConnectSection::BackupManualConnectSection(AppSettings& settings, SyncEngine& engine,
                                                       ConfirmationPresenter& confirmations, QWidget* parent)
    : QWidget(parent), settings_(settings), engine_(engine), confirmations_(confirmations) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    localAddress_ = new QLabel;
    localAddress_->setObjectName(QStringLiteral("localAddress"));
    localAddress_->setForegroundRole(QPalette::PlaceholderText);
    localAddress_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(labelledRow(QStringLiteral("This machine"), localAddress_, this));

    auto* fields = new QWidget;
    QHBoxLayout* fieldsLayout = rowLayout(fields, kFieldSpacing);
    host_ = promptedField(QStringLiteral("manualHost"), QStringLiteral("192.168.1.20"), kHostFieldWidth, fields);
    auto* colon = new QLabel(QStringLiteral(":"), fields);
    colon->setForegroundRole(QPalette::PlaceholderText);
    port_ = promptedField(QStringLiteral("manualPort"), QStringLiteral("42125"), kPortFieldWidth, fields);
    // Filled in before textChanged is connected: redraw() uses connect_, which does not exist yet
    // at this point.
    port_->setText(QStringLiteral("42125"));
    connect_ = new QPushButton(QStringLiteral("Connect"), fields);
    // The casts give the braced list a single element type; with mixed pointer types it could not
    // be deduced.
    for (QWidget* control : {static_cast<QWidget*>(host_), static_cast<QWidget*>(colon), static_cast<QWidget*>(port_),
                             static_cast<QWidget*>(connect_)})
        fieldsLayout->addWidget(control);
    layout->addWidget(labelledRow(QStringLiteral("Backup address"), fields, this));

    connect(host_, &QLineEdit::textChanged, this, &BackupManualConnectSection::redraw);
    connect(port_, &QLineEdit::textChanged, this, &BackupManualConnectSection::redraw);
    connect(connect_, &QPushButton::clicked, this, &BackupManualConnectSection::connectToTyped);
    connect(&engine, &SyncEngine::localNetworkChanged, this, &BackupManualConnectSection::redraw);
    connect(&settings.syncInterface, &SettingBase::changed, this, &BackupManualConnectSection::redraw);
    redraw();
}

// Keeps a copy, and later redraws work from it: a network change rereads the port and the setting
// but not the interfaces, which change only through another call here.
void BackupManualConnectSection::showInterfaces(const QList<SyncEngine::Interface>& interfaces) {
    interfaces_ = interfaces;
    redraw();
}

void BackupManualConnectSection::redraw() {
    localAddress_->setText(localAddressText(engine_.localPort(), settings_.syncInterface.value(), interfaces_));
    connect_->setEnabled(canConnect(host_->text(), port_->text()));
}

// The host goes to the link exactly as typed: it is the operator's to get right.
void BackupManualConnectSection::connectToTyped() {
    // The button is already gated by the same parser, but the number is needed here, and the check
    // keeps an empty optional from being dereferenced.
    const std::optional<quint16> port = parseManualPort(port_->text());
    if (!port || host_->text().isEmpty()) return;
    // The closure owns copies of the host and port, so edits made after the click do not alter the
    // pairing it begins. The engine is held by reference and has to outlive it.
    startPairing(engine_, confirmations_,
                 [&engine = engine_, host = host_->text(), port = *port] { engine.beginPairing(host, port); });
}

}  // namespace orvelo
