#pragma once

// The Primary/Backup status capsule of the device status bar; hidden while sync is off or
// this machine is not paired.

#include "sync/MirrorLock.h"

#include <QWidget>

#include <optional>

namespace orvelo {

class SyncStatusPillView final : public QWidget {
    Q_OBJECT
public:
    explicit SyncStatusPillView(QWidget* parent = nullptr);

    void setModel(std::optional<SyncStatusPillModel> model);
    const std::optional<SyncStatusPillModel>& model() const { return model_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<SyncStatusPillModel> model_;
};

}  // namespace orvelo
