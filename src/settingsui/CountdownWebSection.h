#pragma once

// The Countdown panel's "Web countdown" section: the page server switched on, the interface
// and port it listens on, and while it is on whether it serves and at which addresses, each
// with a button that copies it. The section only stores settings; the countdown surfaces
// start and stop the server from them.

#include "remote/osc/LocalInterfaces.h"

#include <QStringList>
#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QVBoxLayout;

namespace orvelo {

class AppSettings;
class CountdownWebServer;
class SettingIntegerField;
class StatusDot;

class CountdownWebSection final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kLowestPort = 1024;
    static constexpr qint64 kHighestPort = 65535;

    CountdownWebSection(AppSettings& settings, CountdownWebServer& server, QWidget* parent = nullptr);

    // The interfaces the picker offers, read by the panel when it is shown.
    void showInterfaces(const std::vector<LocalNetworkInterface>& interfaces);

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildStatusRow(QWidget* parent);
    void refresh();
    void showAddressLines(const QStringList& lines);

    AppSettings& settings_;
    CountdownWebServer& server_;
    std::vector<LocalNetworkInterface> interfaces_;
    QStringList shownLines_;

    QCheckBox* enabled_;
    QWidget* interfaceRow_;
    QComboBox* interfacePicker_;
    QWidget* portRow_;
    SettingIntegerField* portField_;
    QWidget* statusRow_;
    StatusDot* statusDot_;
    QLabel* statusText_;
    QWidget* addressLines_;
    QVBoxLayout* addressLayout_;
};

}  // namespace orvelo
