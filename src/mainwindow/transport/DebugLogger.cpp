/*
 * Turns a double into log text, 0.1 staying "0.1" without padding digits.
 */
#include "mainwindow/transport/DebugLogger.h"

#include <QLocale>

namespace orvelo {

QString debugNumber(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

}  // namespace orvelo
