/*
 * Keeps at most one message box in step with the write-access problem that the media object holds.
 * The constructor and the change signal both lead to follow(), which closes, rewrites or opens the
 * box depending on the problem and alert_. When the box finishes, its handler forgets it, asks for
 * a reconnection if that was chosen, and clears the problem.
 */
#include "syncui/WriteAccessAlert.h"

#include "sync/media/SyncMedia.h"

#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace orvelo {

WriteAccessAlert::WriteAccessAlert(SyncMedia& media, QWidget* page) : QObject(page), media_(media), page_(page) {
    connect(&media, &SyncMedia::writeAccessProblemChanged, this, &WriteAccessAlert::follow);
    // A problem raised before the connection was made sends no signal here, so the present state
    // is read once.
    follow();
}

// The box is a child of the page's window, not of this object, and would outlive it otherwise.
WriteAccessAlert::~WriteAccessAlert() { delete alert_.data(); }

void WriteAccessAlert::follow() {
    if (!media_.writeAccessProblem()) {
        // Closing rejects the dialog, so the finished handler runs; with no problem left it
        // requests no reconnection.
        if (alert_) alert_->close();
        return;
    }
    if (alert_) {
        alert_->setInformativeText(message());
        return;
    }
    open();
}

QString WriteAccessAlert::message() const {
    return QStringLiteral("ORVELO can see “") + media_.writeAccessProblem().value_or(QString()) +
           QStringLiteral(
               "” but can't write to it — the network share is connected read-only (often a Guest login). Click "
               "Reconnect… to open it in the file manager, unmount it and sign in with a user that has write "
               "access, then choose the folder again. If no login window appears, use Other Locations ▸ Connect "
               "to Server in the file manager.");
}

void WriteAccessAlert::open() {
    auto* alert = new QMessageBox(page_->window());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setIcon(QMessageBox::Warning);
    alert->setText(QStringLiteral("No write access to the backup folder"));
    alert->setInformativeText(message());
    QPushButton* reconnect = alert->addButton(QStringLiteral("Reconnect…"), QMessageBox::AcceptRole);
    QPushButton* cancel = alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    alert->setDefaultButton(reconnect);
    alert->setEscapeButton(cancel);
    connect(alert, &QMessageBox::finished, this, [this, alert, reconnect] {
        // The alert goes once this returns; a problem found from now on raises a new one.
        alert_.clear();
        // A copy of its own, so the name handed to reconnectShare stays valid even if the stored
        // problem changes during that call.
        const std::optional<QString> problem = media_.writeAccessProblem();
        if (alert->clickedButton() == reconnect && problem) media_.reconnectShare(*problem);
        // Cleared however the alert went, so that the same problem found again raises it again.
        media_.clearWriteAccessProblem();
    });
    // Stored before the box opens, so a change from here on updates this box and does not add a
    // second.
    alert_ = alert;
    alert->open();
}

}  // namespace orvelo
