#include "ui/GiveWayToQuestions.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QWidget>
#include <QWindow>

namespace orvelo {
namespace {

bool isQuestion(const QObject* object) {
    if (!object->isWidgetType()) return false;
    const auto* widget = static_cast<const QWidget*>(object);
    return widget->isWindow() && widget->windowModality() != Qt::NonModal;
}

// Changes the layer of a window in place: QWidget::setWindowFlags would hide it to do so.
void setStaysOnTop(QWidget& window, bool onTop) {
    const Qt::WindowFlags flags = window.windowFlags().setFlag(Qt::WindowStaysOnTopHint, onTop);
    window.overrideWindowFlags(flags);
    if (QWindow* handle = window.windowHandle()) handle->setFlags(flags);
}

class QuestionWatch final : public QObject {
public:
    explicit QuestionWatch(QWidget& window) : QObject(&window), window_(window) {
        QCoreApplication::instance()->installEventFilter(this);
        // Made while a question is already up.
        if (QWidget* question = QApplication::activeModalWidget(); question && question->isVisible())
            questionShown(*question);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A question is given its layer as it shows, before the window system maps it.
        if (event->type() == QEvent::Show && isQuestion(watched))
            questionShown(*static_cast<QWidget*>(watched));
        else if (event->type() == QEvent::Hide)
            questionGone(watched);
        // A window manager fronts a question's parent with the question as it activates it;
        // ours then comes back above the parent, still under the question and in sight.
        else if (event->type() == QEvent::WindowActivate && gaveWay_ && questions_.contains(watched))
            window_.raise();
        return false;
    }

private:
    void questionShown(QWidget& question) {
        if (&question == &window_ || questions_.contains(&question)) return;
        if (!question.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) setStaysOnTop(question, true);
        questions_.append(&question);
        connect(&question, &QObject::destroyed, this, &QuestionWatch::questionGone, Qt::UniqueConnection);
        if (questions_.size() == 1 && window_.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            setStaysOnTop(window_, false);
            gaveWay_ = true;
        }
    }

    void questionGone(QObject* question) {
        if (!questions_.removeOne(question) || !questions_.isEmpty() || !gaveWay_) return;
        setStaysOnTop(window_, true);
        gaveWay_ = false;
    }

    QWidget& window_;
    QList<QObject*> questions_;  // compared, never used: a destroyed one is only taken out
    bool gaveWay_ = false;
};

}  // namespace

void giveWayToQuestions(QWidget& window) { new QuestionWatch(window); }

}  // namespace orvelo
