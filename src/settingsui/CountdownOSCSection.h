#pragma once

// The Countdown panel's "OSC countdown" section: the sender switched on, the local address
// it leaves from, where it sends to, the OSC address, the countdown's text format and the
// send rate. Host and address are stored at every keystroke; the destination port is an
// edit text of its own, stored only when committed (Return or leaving the field) and only
// when it is a port, else replaced by the stored port. The sender follows the settings.

#include "remote/osc/LocalInterfaces.h"

#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace orvelo {

class AppSettings;

class CountdownOSCSection final : public QWidget {
    Q_OBJECT
public:
    // hostCommitted: Return in the host field, so that the sender takes the host at once.
    CountdownOSCSection(AppSettings& settings, std::function<void()> hostCommitted, QWidget* parent = nullptr);

    // The interfaces the picker offers, read by the panel when it is shown.
    void showInterfaces(const std::vector<LocalNetworkInterface>& interfaces);
    // The port's edit text becomes the stored port.
    void showStoredPort();
    // Stores the typed port when it is one; in every case the field then shows the stored port.
    void commitPortField();

    QString portFieldText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    // The port field is where the operator types, also while the window is in the background.
    bool portFieldFocused() const;

    AppSettings& settings_;
    std::function<void()> hostCommitted_;
    std::vector<LocalNetworkInterface> interfaces_;

    QCheckBox* enabled_;
    QList<QWidget*> dimmedWhileOff_;
    QComboBox* interfacePicker_;
    QLineEdit* hostField_;
    QLineEdit* portField_;
    QLineEdit* addressField_;
    QComboBox* formatPicker_;
    QComboBox* ratePicker_;
};

}  // namespace orvelo
