#pragma once

// One quick-jump amount: a labelled field where the operator types seconds as M:SS (or
// plain seconds). Return or leaving the field stores the amount, at least one second, and
// shows it again as M:SS; a change from elsewhere shows at once unless the operator is
// typing in the field.

#include <QWidget>

class QLineEdit;

namespace orvelo {

template <typename T>
class Setting;

class QuickJumpField final : public QWidget {
    Q_OBJECT
public:
    QuickJumpField(const QString& label, Setting<qint64>& seconds, QWidget* parent = nullptr);

    // "1:30", "90", " 1 : 30 " and ":90" all read as 90; what cannot be read is 0.
    static qint64 parse(const QString& text);
    // "1:30" for 90; minutes may pass 59 ("60:00"); a negative amount shows as "0:00".
    static QString format(qint64 seconds);

    const QString& label() const { return label_; }
    QString text() const;
    QLineEdit& edit() const { return *edit_; }
    // Stores the typed amount, at least one second, and shows the stored value.
    void commit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showStored();

    const QString label_;
    Setting<qint64>& seconds_;
    QLineEdit* edit_;
};

}  // namespace orvelo
