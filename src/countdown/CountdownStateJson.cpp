#include "countdown/CountdownStateJson.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace orvelo {

namespace {

QString cssText(CountdownColor color) {
    switch (color) {
    case CountdownColor::white: return QStringLiteral("#ffffff");
    case CountdownColor::yellow: return QStringLiteral("#ffd633");
    case CountdownColor::orange: return QStringLiteral("#ff941a");
    case CountdownColor::red: return QStringLiteral("#ff3b30");
    case CountdownColor::green: return QStringLiteral("#33d959");
    case CountdownColor::blue: return QStringLiteral("#4099ff");
    case CountdownColor::gray: return QStringLiteral("#9e9e9e");
    }
    return QStringLiteral("#ffffff");
}

QJsonValue textOrNull(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(); }

}  // namespace

QByteArray countdownStateJson(const CountdownState& state) {
    const QJsonObject object{
        {QStringLiteral("hasClip"), state.hasClip},
        {QStringLiteral("isPlaying"), state.isPlaying},
        {QStringLiteral("remaining"), qint64(state.remainingSeconds)},
        {QStringLiteral("formatted"), state.formatted},
        {QStringLiteral("color"), cssText(state.colorName)},
        {QStringLiteral("current"), state.currentClipName},
        {QStringLiteral("next"), state.nextClipName},
        {QStringLiteral("bookmarkName"), textOrNull(state.bookmarkName)},
        {QStringLiteral("bookmarkFormatted"), textOrNull(state.bookmarkFormatted)},
        {QStringLiteral("currentColor"), cssText(state.currentColor)},
        {QStringLiteral("nextColor"), cssText(state.nextColor)},
        {QStringLiteral("bookmarkColor"), cssText(state.bookmarkColor)},
        {QStringLiteral("currentScale"), state.currentScale},
        {QStringLiteral("nextScale"), state.nextScale},
        {QStringLiteral("bookmarkScale"), state.bookmarkScale},
        {QStringLiteral("digitsScale"), state.digitsScale},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}  // namespace orvelo
