/*
 * Builds the sheet for a web row and checks the address while it is typed. A change of the address
 * text runs refresh(), which normalises it, shows the result or a hint, and enables the commit
 * button only when there is an address to store. commit() normalises once more, hands the target,
 * address and trimmed name to the callback and accepts the dialog, while Cancel rejects it without
 * calling back.
 */
#include "mainwindow/playlist/WebPageEditorView.h"

#include "mainwindow/playlist/InfoPanelWidgets.h"
#include "ui/InterfaceScaling.h"
#include "ui/Tone.h"
#include "web/WebPageURL.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelo {
namespace {

constexpr int kEditorSpacing = 12;
constexpr int kInset = 20;
// A reserved example domain: the address field's placeholder and the hint's example.
const QString kExampleDomain = QStringLiteral("example.com");

QPushButton* plainButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // Only the commit button answers Return: a disabled one must not hand it to "Cancel".
    button->setAutoDefault(false);
    return button;
}

QLineEdit* textField(const QString& placeholder, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    scaledFont(field, TextStyle::body);
    return field;
}

}  // namespace

WebPageEditorView::WebPageEditorView(WebPageEditTarget target, WebPageCommit onCommit, QWidget* parent)
    : QDialog(parent), target_(std::move(target)), onCommit_(std::move(onCommit)), title_(new QLabel(this)),
      urlField_(textField(kExampleDomain, this)), nameField_(textField(QStringLiteral("Name (optional)"), this)),
      status_(new ElidedLabel(QString(), Qt::ElideMiddle, this)), cancel_(plainButton(QStringLiteral("Cancel"), this)),
      commit_(plainButton(QString(), this)) {
    const bool editing = std::holds_alternative<WebPageEditTarget::Edit>(target_.mode);
    const QString title = editing ? QStringLiteral("Edit Web Page") : QStringLiteral("Add Web Page");
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title);
    setFixedWidth(kWidth);

    title_->setText(title);
    scaledFont(title_, TextStyle::headline);
    scaledFont(status_, TextStyle::caption);
    // The status can show what the operator typed, so markup in it has to stay literal text.
    status_->setTextFormat(Qt::PlainText);

    commit_->setText(editing ? QStringLiteral("Save") : QStringLiteral("Add"));
    commit_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(commit_);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(commit_, &QPushButton::clicked, this, &WebPageEditorView::commit);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    column->setSpacing(kEditorSpacing);
    column->addWidget(title_);
    column->addWidget(urlField_);
    column->addWidget(nameField_);
    column->addWidget(status_);
    column->addLayout(buttons);

    urlField_->setText(target_.urlString);
    nameField_->setText(target_.name);
    urlField_->setFocus();
    // Connected after the fields are filled, so the first refresh is the explicit call below. That
    // call is needed for an empty address too, where setText() changes nothing and no signal would
    // come.
    connect(urlField_, &QLineEdit::textChanged, this, &WebPageEditorView::refresh);
    refresh();
}

bool WebPageEditorView::hasEntry() const { return !urlField_->text().trimmed().isEmpty(); }

std::optional<QString> WebPageEditorView::normalizedAddress() const {
    return WebPageURL::normalized(urlField_->text());
}

// Text that normalises is shown as it will be stored, other text gets the red hint, and blank text
// gets the neutral note, so a new sheet does not open with an error. An entry of spaces alone
// counts as blank, because hasEntry() trims it.
void WebPageEditorView::refresh() {
    const std::optional<QString> address = normalizedAddress();
    if (address) {
        // Credentials in the address are stored, never shown.
        status_->setText(WebPageURL::withPasswordMasked(*address));
        setTextColor(status_, toneColor(Tone::secondary));
    } else if (hasEntry()) {
        status_->setText(QStringLiteral("Enter a web address, like %1.").arg(kExampleDomain));
        setTextColor(status_, toneColor(Tone::red));
    } else {
        status_->setText(QStringLiteral("Page audio is muted."));
        setTextColor(status_, toneColor(Tone::secondary));
    }
    commit_->setEnabled(address.has_value());
}

// Tests the address itself instead of relying on the button's state, since it can also be called
// directly.
void WebPageEditorView::commit() {
    const std::optional<QString> address = normalizedAddress();
    if (!address) return;
    // The callback runs before accept(), so the row has been handed over by the time the dialog
    // reports that it finished.
    onCommit_(target_, *address, nameField_->text().trimmed());
    accept();
}

}  // namespace orvelo
