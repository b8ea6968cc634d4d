#pragma once

// The inline rename control: a name with a pencil button that turns into a text field.
// Return, a click outside the field or moving the focus away commits the edit (at most
// once per edit); Escape drops it. The owner learns of an edit only through commit() and
// editingChanged(false); it validates the name itself (an empty name is committed as is).

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace orvelo {

class ClickMonitor;

class EditableNameField final : public QWidget {
    Q_OBJECT
public:
    EditableNameField(QString text, QString defaultText, QWidget* parent = nullptr);
    ~EditableNameField() override;

    const QString& text() const { return text_; }
    void setText(const QString& text);
    // Kept for the owner; the field neither shows nor uses it.
    const QString& defaultText() const { return defaultText_; }

    bool isEditing() const { return isEditing_; }
    // Showing the text field starts an edit from the current name; hiding it drops the draft.
    void setEditing(bool editing);

    QLineEdit* editor() const { return editor_; }
    QToolButton* pencilButton() const { return pencil_; }

signals:
    void commit(const QString& name);
    void editingChanged(bool editing);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void commitIfEditing();
    void installOutsideClickMonitor();
    void removeOutsideClickMonitor();
    void outsideClick(QWidget* window, QWidget* hit);

    QString text_;
    QString defaultText_;
    bool isEditing_ = false;
    QLabel* label_;
    QToolButton* pencil_;
    QLineEdit* editor_;
    QPointer<ClickMonitor> outsideClickMonitor_;
};

}  // namespace orvelo
