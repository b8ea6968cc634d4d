#pragma once

// Opens a row's context menu on a secondary click on the list: the rows leave the event to
// the list's canvas, where the row under the pointer is found by its place.

#include <QObject>

class QWidget;

namespace orvelo {

class PlaylistList;
class RowMenuModel;

class RowMenuHook final : public QObject {
    Q_OBJECT
public:
    RowMenuHook(PlaylistList& list, const RowMenuModel& menus);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PlaylistList& list_;
    QWidget* canvas_;
    const RowMenuModel& menus_;
};

}  // namespace orvelo
