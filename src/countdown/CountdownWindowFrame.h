#pragma once

// Keeps a countdown window's place and size in the user defaults under a name of its own,
// so that a window made again (after a close, or in the next run) opens where the last was.

#include <QObject>
#include <QSize>
#include <QString>

class QWidget;

namespace orvelo {

class UserDefaults;

class CountdownWindowFrame final : public QObject {
public:
    // A restored frame narrower than this is centred on the screen instead.
    static constexpr int kNarrowestRestoredWidth = 100;

    // Gives `window` its saved frame (centred at `initialSize` when none is saved) and saves
    // every later move and resize. Owned by the window.
    static void keep(QWidget& window, UserDefaults& store, const QString& key, QSize initialSize);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CountdownWindowFrame(QWidget& window, UserDefaults& store, QString key);
    void save();

    QWidget& window_;
    UserDefaults& store_;
    QString key_;
};

}  // namespace orvelo
