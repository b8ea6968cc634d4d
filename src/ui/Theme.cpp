#include "ui/Theme.h"

#include "ui/InterfaceScaling.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace orvelo {

QColor orveloAccent() { return QColor::fromRgb(10, 132, 255); }

QColor orveloSurface() { return QColor::fromRgb(30, 30, 30); }

void applyDarkAppearance(QApplication& application) {
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Widgets styled by a style sheet then still take the fonts and palettes their parents
    // set, so that a change of the interface scale reaches them too.
    QCoreApplication::setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles);

    const QColor text(230, 230, 230);
    const QColor secondaryText(150, 150, 150);
    const QColor disabledText(100, 100, 100);
    QPalette palette;
    // A step lighter than the surface colour, so that sidebars and panels on it stand out.
    palette.setColor(QPalette::Window, QColor(40, 40, 40));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(24, 24, 24));
    palette.setColor(QPalette::AlternateBase, QColor(38, 38, 38));
    palette.setColor(QPalette::ToolTipBase, QColor(45, 45, 45));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, secondaryText);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(54, 54, 54));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Light, QColor(70, 70, 70));
    palette.setColor(QPalette::Midlight, QColor(58, 58, 58));
    palette.setColor(QPalette::Mid, QColor(40, 40, 40));
    palette.setColor(QPalette::Dark, QColor(18, 18, 18));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, orveloAccent());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, orveloAccent());
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(60, 60, 60));
    application.setPalette(palette);

    application.setFont(systemFont(kDefaultTextSize));
}

}  // namespace orvelo
