#pragma once

// Presents the delete and clear confirmations while the view state asks for them, and
// commits the answer. The row to delete is noted by its id when the dialog opens, so that
// an edit while it is open cannot make the answer remove another row.

#include "mainwindow/playlist/PlaylistColumnServices.h"

#include <QObject>

namespace orvelo {

class ConfirmationPresenter;
class PlaylistEditCommits;

class PlaylistConfirmations final : public QObject {
    Q_OBJECT
public:
    PlaylistConfirmations(PlaylistColumnServices services, PlaylistEditCommits& commits,
                          ConfirmationPresenter& presenter, QObject* parent = nullptr);

private:
    void presentDelete();
    void presentClear();

    PlaylistColumnServices services_;
    PlaylistEditCommits& commits_;
    ConfirmationPresenter& presenter_;
    bool deleteOpen_ = false;
    bool clearOpen_ = false;
};

}  // namespace orvelo
