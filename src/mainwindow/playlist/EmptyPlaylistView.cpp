/*
 * Lays out a centred column of a painted symbol, a headline and a wrapping hint. Equal stretches
 * above and below keep the group in the vertical middle. The symbol follows the interface scale by
 * computing its size hint on request, and asks for a new layout when the font changes.
 */
#include "mainwindow/playlist/EmptyPlaylistView.h"

#include "mainwindow/playlist/RowLayout.h"
#include "ui/InterfaceScaling.h"
#include "ui/symbols/SymbolPainter.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace orvelo {

namespace {

constexpr double kSymbolSize = 48.0;

// The film symbol at 48 points, scaled with the interface.
class FilmSymbol final : public QWidget {
public:
    explicit FilmSymbol(QWidget* parent) : QWidget(parent) {}
    QSize sizeHint() const override {
        // Rounding up keeps a fractional scale from cutting the box short: at 1.1 the symbol needs
        // 52.8, so the side becomes 53.
        const int side = int(std::ceil(kSymbolSize * uiFontScaleValue(this)));
        return QSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbol(painter, u"film", rect(), rowcolor::secondary());
    }
    // updateGeometry() makes the layout ask for sizeHint() again; without it the symbol would keep
    // the box of the old scale.
    void changeEvent(QEvent* event) override {
        // The window's scale arrives as a font change.
        if (event->type() == QEvent::FontChange) updateGeometry();
        QWidget::changeEvent(event);
    }
};

QLabel* centredSecondaryLabel(const QString& text, TextStyle style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    scaledFont(label, style);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, rowcolor::secondary());
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

EmptyPlaylistView::EmptyPlaylistView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    layout->addStretch(1);
    // The alignment keeps the symbol at its hinted width; without it the layout would stretch the
    // widget across the column.
    layout->addWidget(new FilmSymbol(this), 0, Qt::AlignHCenter);
    title_ = centredSecondaryLabel(QStringLiteral("No clips in playlist"), TextStyle::headline, this);
    layout->addWidget(title_);
    hint_ = centredSecondaryLabel(QStringLiteral("Drag & drop video files here or use the Add Files button"),
                                  TextStyle::subheadline, this);
    hint_->setWordWrap(true);
    hint_->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(hint_);
    layout->addStretch(1);
}

}  // namespace orvelo
