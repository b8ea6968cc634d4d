/*
 * Lays out four trim buttons and ties each to one hook. Clicks go out through the hooks and change
 * nothing in the row itself; the buttons' state comes back in through showRow, which has to be
 * called again after an edit for X and B to follow it.
 */
#include "mainwindow/transport/TrimButtonRow.h"

#include <QHBoxLayout>

#include "mainwindow/transport/TrimButton.h"
#include "model/PlaylistItem.h"

namespace orvelo {
namespace {

constexpr int kTrimButtonSpacing = 8;

TrimButton* makeButton(const QString& label, const QString& help, TrimButton::Look look, std::function<void()> action,
                       QWidget* parent) {
    auto* button = new TrimButton(label, help, look, parent);
    // The parent is the connection's context, so the hook is no longer called once the row is
    // gone. The closure owns the hook, and an unset one makes the click do nothing.
    QObject::connect(button, &TrimButton::clicked, parent, [action = std::move(action)] {
        if (action) action();
    });
    return button;
}

}  // namespace

TrimButtonRow::TrimButtonRow(TrimButtonHooks hooks, QWidget* parent) : QWidget(parent) {
    using Look = TrimButton::Look;
    in_ = makeButton(QStringLiteral("I"), QStringLiteral("Set IN at current playhead (I)"), Look::trim,
                     std::move(hooks.setInAtPlayhead), this);
    out_ = makeButton(QStringLiteral("O"), QStringLiteral("Set OUT at current playhead (O)"), Look::trim,
                      std::move(hooks.setOutAtPlayhead), this);
    clear_ =
        makeButton(QStringLiteral("X"), QStringLiteral("Clear trim (X)"), Look::trim, std::move(hooks.clearTrim), this);
    cueBlack_ = makeButton(QStringLiteral("B"),
                           QStringLiteral("Cue this clip in black. On cue, the device shows a black frame; Play "
                                          "starts the clip from its first frame."),
                           Look::cueBlackOff, std::move(hooks.toggleStartInBlack), this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kTrimButtonSpacing);
    for (TrimButton* button : {in_, out_, clear_, cueBlack_}) layout->addWidget(button);
    layout->addStretch(1);
    // Starts in the state for no clip, with X and B disabled, until a row is shown.
    showRow(std::nullopt);
}

void TrimButtonRow::showRow(const std::optional<PlaylistItem>& row) {
    // Tests whether a trim is set, not its value, so an IN at frame 0 still enables X.
    clear_->setEnabled(row && (row->inFrame || row->outFrame));
    cueBlack_->setEnabled(row.has_value());
    cueBlack_->setLook(row && row->startInBlack ? TrimButton::Look::cueBlackOn : TrimButton::Look::cueBlackOff);
}

}  // namespace orvelo
