#pragma once

// The Primary/Backup status capsule at the trailing end of the main window's output status
// bar: a dot in the state's colour and a short upper-case status, with a one-sentence
// tooltip. Hidden while sync is off or this machine is not paired; it follows the settings
// and the link engine as they publish.

#include <QWidget>

namespace orvelo {

class AppSettings;
class SyncEngine;

class SyncStatusPill final : public QWidget {
    Q_OBJECT
public:
    SyncStatusPill(AppSettings& settings, SyncEngine& engine, QWidget* parent = nullptr);

    // What it shows now; empty while hidden.
    const QString& label() const { return label_; }
    QColor color() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    AppSettings& settings_;
    SyncEngine& engine_;
    QString label_;
};

}  // namespace orvelo
