#pragma once

// Presents the web-page sheet while the view state holds a web-page target, and sets the
// target back to none when the sheet closes, by any button or key. The sheet itself opens
// through a presenter, so that tests can answer it.

#include "mainwindow/playlist/WebPageEditorView.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

namespace orvelo {

class PlaylistViewState;

class WebPageEditPresenter {
public:
    virtual ~WebPageEditPresenter() = default;
    // Opens the sheet without blocking; `closed` runs once when it has closed.
    virtual void present(const WebPageEditTarget& target, const WebPageCommit& onCommit,
                         std::function<void()> closed) = 0;
    // Closes the open sheet, if any, without a commit.
    virtual void dismiss() = 0;
};

// The sheet as a window-modal WebPageEditorView over a window.
class WebPageEditorDialogPresenter final : public WebPageEditPresenter {
public:
    explicit WebPageEditorDialogPresenter(QWidget* window) : window_(window) {}

    void present(const WebPageEditTarget& target, const WebPageCommit& onCommit, std::function<void()> closed) override;
    void dismiss() override;
    // The open sheet, or null.
    WebPageEditorView* openSheet() const { return open_; }

private:
    QWidget* window_;
    QPointer<WebPageEditorView> open_;
};

class WebPageEditModifier final : public QObject {
    Q_OBJECT
public:
    // Follows the state's web-page target from now on (a target already set opens at once).
    WebPageEditModifier(PlaylistViewState& state, WebPageEditPresenter& presenter, WebPageCommit onCommit,
                        QObject* parent = nullptr);

private:
    void followTarget();
    void sheetClosed(const QUuid& targetID);

    PlaylistViewState& state_;
    WebPageEditPresenter& presenter_;
    WebPageCommit onCommit_;
    // The id of the target whose sheet is open.
    std::optional<QUuid> openID_;
};

}  // namespace orvelo
