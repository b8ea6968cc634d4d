#pragma once

// The alert over the Backup page while the media work found the backup's shared folder
// read-only: it offers to open the share again with a login that may write. However it is
// dismissed, the problem is cleared; a new one raises the alert again.

#include <QMessageBox>
#include <QObject>
#include <QPointer>

class QWidget;

namespace orvelo {

class SyncMedia;

class WriteAccessAlert final : public QObject {
    Q_OBJECT
public:
    // The alert opens window-modal over `page`'s window, now when a problem is waiting.
    WriteAccessAlert(SyncMedia& media, QWidget* page);
    ~WriteAccessAlert() override;

    // The open alert, if any (tests and screenshots).
    QMessageBox* openAlert() const { return alert_.data(); }

private:
    void follow();
    void open();
    QString message() const;

    SyncMedia& media_;
    QWidget* page_;
    QPointer<QMessageBox> alert_;
};

}  // namespace orvelo
