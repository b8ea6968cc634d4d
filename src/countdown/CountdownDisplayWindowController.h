#pragma once

// The countdown taking over a whole display: a frameless window above everything on the
// screen whose stable number the settings name, letting input pass through; Esc clears the
// setting. It follows screens as they come, go and change.

#include <QObject>

#include <functional>

class QWidget;

namespace orvelo {

class AppSettings;
class ScreenProvider;

class CountdownDisplayWindowController final : public QObject {
    Q_OBJECT
public:
    // The window's content, made once when the window is first shown (the full-screen view).
    using ContentFactory = std::function<QWidget*()>;

    CountdownDisplayWindowController(AppSettings& settings, const ScreenProvider& screens, ContentFactory content,
                                     QObject* parent = nullptr);
    ~CountdownDisplayWindowController() override;

    // The display the settings name (0 for none), set by the coordinator on every apply.
    quint32 currentDisplayID() const { return currentDisplayID_; }
    void setCurrentDisplayID(quint32 id) { currentDisplayID_ = id; }

    void show(quint32 displayID);
    void hide();
    // Reads the two display settings again (screen changes and the deferred retry).
    void reapply();

private:
    quint32 currentDisplayID_ = 0;
};

}  // namespace orvelo
