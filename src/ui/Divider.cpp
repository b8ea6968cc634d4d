/*
 * Makes a plain horizontal line, owned by the parent.
 */
#include "ui/Divider.h"

#include <QFrame>

namespace orvelo {

QFrame* horizontalDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // Alpha 38 of 255 is about 15 %.
    line->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 38);"));
    return line;
}

}  // namespace orvelo
