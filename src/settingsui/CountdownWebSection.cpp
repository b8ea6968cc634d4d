/*
 * Shows the web countdown's switch, interface and port, and below them whether the server runs and
 * at which addresses. Edits are stored in the settings; changes to the three web settings or to
 * the server's status lead to refresh(), which redraws the rows from the stored values and the
 * server's answers. refresh() then passes the address lines to showAddressLines(), which compares
 * them with the last set and rebuilds the widgets if they differ. The interface list comes from
 * outside through showInterfaces() and is kept for later redraws.
 */
#include "settingsui/CountdownWebSection.h"

#include "countdown/CountdownWebServer.h"
#include "settings/AppSettings.h"
#include "settingsui/CountdownPanelNetworkRules.h"
#include "settingsui/SettingIntegerField.h"
#include "settingsui/SettingsForm.h"
#include "settingsui/StatusDot.h"
#include "ui/InterfaceScaling.h"
#include "ui/symbols/SymbolPainter.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>

namespace orvelo {
namespace {

constexpr int kWebPortFieldWidth = 70;
constexpr int kStatusRowSpacing = 3;
constexpr int kLineItemSpacing = 6;
constexpr int kStatusDotDiameter = 7;

// One address line: the address, selectable, and the button that copies exactly it.
QWidget* addressLine(const QString& line, QWidget* parent) {
    auto* row = new QWidget(parent);
    QHBoxLayout* layout = rowLayout(row, kLineItemSpacing);
    auto* text = new QLabel(line, row);
    text->setObjectName(QStringLiteral("webAddress"));
    scaledFont(text, TextStyle::caption, FontDesign::monospaced);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* copy = new QToolButton(row);
    copy->setObjectName(QStringLiteral("copyAddress"));
    copy->setAutoRaise(true);
    copy->setToolTip(QStringLiteral("Copy address"));
    // Measured after scaledFont() has set the caption font; taken earlier, the icon would follow
    // the default font's height.
    const int iconSize = text->fontMetrics().height();
    copy->setIconSize({iconSize, iconSize});
    copy->setIcon(symbolIcon(u"doc.on.doc", secondaryTextColor(*row), iconSize));
    // The line is captured by value, since the parameter is a reference that may be gone by the
    // time the button is clicked.
    QObject::connect(copy, &QToolButton::clicked, row, [line] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(line);
    });
    layout->addWidget(text);
    layout->addWidget(copy);
    // Takes the spare width, so the copy button stays right beside its address.
    layout->addStretch();
    return row;
}

}  // namespace

// The order matters towards the end: refresh() uses the widgets without null checks, so all rows,
// including those made by buildStatusRow(), have to exist before it is connected and called.
CountdownWebSection::CountdownWebSection(AppSettings& settings, CountdownWebServer& server, QWidget* parent)
    : QWidget(parent), settings_(settings), server_(server) {
    // The rows only: the panel puts the section's header and footer around them.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* box = this;

    enabled_ = new QCheckBox(QStringLiteral("Serve countdown web page on this network"), box);
    enabled_->setObjectName(QStringLiteral("webEnabled"));
    layout->addWidget(enabled_);

    interfaceRow_ = new QWidget(box);
    QHBoxLayout* interfaceLayout = rowLayout(interfaceRow_);
    interfacePicker_ = new QComboBox(interfaceRow_);
    interfacePicker_->setObjectName(QStringLiteral("webInterfacePicker"));
    scaledFont(interfacePicker_, TextStyle::body);
    interfaceLayout->addWidget(new QLabel(QStringLiteral("Interface"), interfaceRow_));
    interfaceLayout->addWidget(interfacePicker_, 1);
    layout->addWidget(interfaceRow_);

    portRow_ = new QWidget(box);
    QHBoxLayout* portLayout = rowLayout(portRow_);
    // Held in range at every commit, leaving the field included: a port below 1024 would be
    // put into effect at once and fail without privileges.
    portField_ =
        new SettingIntegerField(settings_.countdownWebPort, SettingIntegerField::Range{kLowestPort, kHighestPort},
                                kWebPortFieldWidth, portRow_);
    portField_->setObjectName(QStringLiteral("webPortField"));
    portLayout->addWidget(new QLabel(QStringLiteral("Port"), portRow_));
    portLayout->addStretch();
    portLayout->addWidget(portField_);
    layout->addWidget(portRow_);

    layout->addWidget(statusRow_ = buildStatusRow(box));

    // toggled also fires when code changes the box, which is why refresh() blocks the signal while
    // it sets the stored state.
    connect(enabled_, &QCheckBox::toggled, this, [this](bool on) { settings_.countdownWebEnabled.set(on); });
    connect(interfacePicker_, &QComboBox::currentIndexChanged, this,
            [this] { settings_.countdownWebInterface.set(interfacePicker_->currentData().toString()); });
    // These are the three settings refresh() reads; a further one used there must be added to this
    // list, or its changes will not show.
    for (SettingBase* setting : std::initializer_list<SettingBase*>{
             &settings_.countdownWebEnabled, &settings_.countdownWebInterface, &settings_.countdownWebPort})
        connect(setting, &SettingBase::changed, this, &CountdownWebSection::refresh);
    connect(&server_, &CountdownWebServer::statusChanged, this, &CountdownWebSection::refresh);
    // First fill. The interface list is still empty here and is completed when showInterfaces() is
    // called.
    refresh();
}

// Besides returning the row, this sets statusDot_, statusText_, addressLines_ and addressLayout_.
// The address container starts without lines; showAddressLines() fills it.
QWidget* CountdownWebSection::buildStatusRow(QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("webStatusRow"));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kStatusRowSpacing);

    auto* statusLine = new QHBoxLayout;
    statusLine->setSpacing(kLineItemSpacing);
    statusDot_ = new StatusDot(row);
    statusDot_->setDiameter(kStatusDotDiameter);
    // Red stands for a server that is not running; refresh() switches the dot to its live state
    // when it is.
    statusDot_->setOffColor(failureRed());
    statusText_ = new QLabel(row);
    statusText_->setObjectName(QStringLiteral("webStatus"));
    scaledFont(statusText_, TextStyle::caption);
    statusLine->addWidget(statusDot_);
    statusLine->addWidget(statusText_);
    statusLine->addStretch();
    column->addLayout(statusLine);

    addressLines_ = new QWidget(row);
    addressLayout_ = new QVBoxLayout(addressLines_);
    addressLayout_->setContentsMargins(0, 0, 0, 0);
    addressLayout_->setSpacing(kStatusRowSpacing);
    column->addWidget(addressLines_);
    return row;
}

void CountdownWebSection::showInterfaces(const std::vector<LocalNetworkInterface>& interfaces) {
    // Kept as a copy because refresh() needs the list at each redraw, also when a setting or the
    // server caused it.
    interfaces_ = interfaces;
    refresh();
}

void CountdownWebSection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The copy buttons' symbols are sized to the text, which follows the interface scale.
    if (event->type() == QEvent::FontChange && !shownLines_.isEmpty()) {
        // Forgets the record, not the widgets: with it cleared, the same addresses no longer match
        // in showAddressLines(), so the lines are rebuilt with icons of the new size. The test for
        // an empty record above also keeps a font change during construction from reaching
        // refresh() before the rows exist.
        shownLines_.clear();
        refresh();
    }
}

// Redraws everything from the settings and the server, holding no state of its own beyond the kept
// interface list, so it can be called at any time after construction and repeatedly.
void CountdownWebSection::refresh() {
    const bool on = settings_.countdownWebEnabled.value();
    {
        // Without the blocker, setChecked() would emit toggled and write the setting again from
        // inside its own change signal. The inner scope lifts the block straight after.
        const QSignalBlocker blocker(enabled_);
        enabled_->setChecked(on);
    }
    const QString storedInterface = settings_.countdownWebInterface.value();
    showEntries(*interfacePicker_, webInterfacePickerEntries(interfaces_, storedInterface), storedInterface);
    // Interface and port are greyed while the page is off but remain readable, whereas the status
    // row disappears.
    interfaceRow_->setEnabled(on);
    portRow_->setEnabled(on);
    statusRow_->setVisible(on);

    // The server is asked rather than the switch, because the two can differ: switched on but
    // failed to start gives a red dot with the server's error, or "Not running" if it reports
    // none.
    const bool running = server_.isRunning();
    statusDot_->setLive(running);
    if (running) {
        statusText_->setText(QStringLiteral("Serving"));
        colourText(*statusText_, secondaryTextColor(*statusText_));
    } else {
        const QString& error = server_.lastError();
        statusText_->setText(error.isEmpty() ? QStringLiteral("Not running") : error);
        colourText(*statusText_, failureRed());
    }
    // Stays empty unless the page is both switched on and running, which makes showAddressLines()
    // remove lines from an earlier run. Two addresses from webPageAddresses() give two lines, each
    // made with the stored port.
    QStringList lines;
    if (on && running)
        for (const QString& address : webPageAddresses(storedInterface, CountdownWebServer::localIPAddresses()))
            lines << webPageAddressLine(address, settings_.countdownWebPort.value());
    showAddressLines(lines);
}

void CountdownWebSection::showAddressLines(const QStringList& lines) {
    // Rebuilt only when they change, so that a selection in a line survives other redraws.
    if (lines == shownLines_) return;
    // Recorded for the comparison at the next call; whoever changes the rows elsewhere must keep
    // this in step.
    shownLines_ = lines;
    // takeAt(0) hands over the first item until the layout is empty and returns null. The caller
    // then owns the item but the item does not own its widget, so both are disposed of separately.
    while (QLayoutItem* item = addressLayout_->takeAt(0)) {
        // Later: the line's own button may be what asked for this redraw.
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    for (const QString& line : lines) {
        QWidget* row = addressLine(line, addressLines_);
        addressLayout_->addWidget(row);
        row->show();  // at once, not when the layout next runs
    }
    // An empty container is hidden so that it adds no spacing below the status line.
    addressLines_->setVisible(!lines.isEmpty());
}

}  // namespace orvelo
