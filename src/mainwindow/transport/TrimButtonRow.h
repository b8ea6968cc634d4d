#pragma once

// The row of I, O, X and B under the seek bar, for the seek bar panel to host. It draws the
// current row's trim and cue-in-black state and forwards clicks to the hooks it is given.

#include <QWidget>

#include <functional>
#include <optional>

namespace orvelo {

struct PlaylistItem;
class TrimButton;

struct TrimButtonHooks {
    std::function<void()> setInAtPlayhead;
    std::function<void()> setOutAtPlayhead;
    std::function<void()> clearTrim;
    std::function<void()> toggleStartInBlack;
};

class TrimButtonRow : public QWidget {
    Q_OBJECT
public:
    explicit TrimButtonRow(TrimButtonHooks hooks, QWidget* parent = nullptr);

    // I and O are always enabled; X needs a trim to clear, B a clip.
    void showRow(const std::optional<PlaylistItem>& row);

    TrimButton* inButton() const { return in_; }
    TrimButton* outButton() const { return out_; }
    TrimButton* clearButton() const { return clear_; }
    TrimButton* cueBlackButton() const { return cueBlack_; }

private:
    TrimButton* in_;
    TrimButton* out_;
    TrimButton* clear_;
    TrimButton* cueBlack_;
};

}  // namespace orvelo
