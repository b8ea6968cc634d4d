#pragma once

// The web-page sheet: the operator types an address and an optional name for a new web row
// or an existing one, sees the address the row will store (its password masked) or what is
// missing, and adds or saves it. A window-modal dialog; "Add"/"Save" and Return in either
// field do nothing while the typing is not a web address.

#include "web/WebPageEditTarget.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvelo {

class ElidedLabel;

// Adds or updates the row: the target, the normalised address and the trimmed name.
using WebPageCommit =
    std::function<void(const WebPageEditTarget& target, const QString& urlString, const QString& name)>;

class WebPageEditorView final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;

    WebPageEditorView(WebPageEditTarget target, WebPageCommit onCommit, QWidget* parent);

    QLabel* titleLabel() const { return title_; }
    QLineEdit* urlField() const { return urlField_; }
    QLineEdit* nameField() const { return nameField_; }
    ElidedLabel* statusLabel() const { return status_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* commitButton() const { return commit_; }

    // Something other than white space is typed as the address.
    bool hasEntry() const;
    // Hands the address and name on and closes; does nothing while the address is not one.
    void commit();

private:
    std::optional<QString> normalizedAddress() const;
    void refresh();

    const WebPageEditTarget target_;
    const WebPageCommit onCommit_;
    QLabel* title_;
    QLineEdit* urlField_;
    QLineEdit* nameField_;
    ElidedLabel* status_;
    QPushButton* cancel_;
    QPushButton* commit_;
};

}  // namespace orvelo
