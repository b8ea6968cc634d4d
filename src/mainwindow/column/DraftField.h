#pragma once

// A number field of the preview column that keeps a typed draft apart from the stored value:
// Return commits the draft and shows what was stored; gaining or losing the focus shows the
// stored value again, so leaving without Return discards the typing. The only widgets of the
// column that take the keyboard focus.

#include <QLineEdit>

#include <functional>

namespace orvelo {

class DraftField final : public QLineEdit {
    Q_OBJECT
public:
    using Reload = std::function<QString()>;
    using Commit = std::function<QString(const QString& draft)>;

    DraftField(const QString& placeholder, Reload reload, Commit commit, QWidget* parent = nullptr);

    // Shows the stored value, dropping any draft.
    void reload();
    // Shows the stored value unless the user is typing here.
    void reloadUnlessEditing();
    // Commits the draft as Return does.
    void commit();
    // A fixed width in points that follows the interface scale.
    void setWidthInPoints(double points);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Reload reload_;
    Commit commit_;
    double widthPoints_ = 0;

    void applyWidth();
};

}  // namespace orvelo
