/*
 * Flattens a state into one JSON object for the web page. QJsonObject keeps its keys sorted, so
 * the order written below is not the order of the output; readers have to go by key.
 */
#include "countdown/CountdownStateJson.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace orvelo {

namespace {

// A default QJsonValue is null, so a missing bookmark keeps its key with a null value, distinct
// from an empty name.
QJsonValue textOrNull(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(); }

}  // namespace

QByteArray countdownStateJson(const CountdownState& state) {
    // remainingExact and bookmarkRemaining are not sent; the page gets whole seconds and
    // ready-made texts. The qint64 cast picks one QJsonValue constructor where std::int64_t is a
    // different type.
    const QJsonObject object{
        {QStringLiteral("hasClip"), state.hasClip},
        {QStringLiteral("isPlaying"), state.isPlaying},
        {QStringLiteral("remaining"), qint64(state.remainingSeconds)},
        {QStringLiteral("formatted"), state.formatted},
        {QStringLiteral("color"), countdownColorCss(state.colorName)},
        {QStringLiteral("current"), state.currentClipName},
        {QStringLiteral("next"), state.nextClipName},
        {QStringLiteral("bookmarkName"), textOrNull(state.bookmarkName)},
        {QStringLiteral("bookmarkFormatted"), textOrNull(state.bookmarkFormatted)},
        {QStringLiteral("currentColor"), countdownColorCss(state.currentColor)},
        {QStringLiteral("nextColor"), countdownColorCss(state.nextColor)},
        {QStringLiteral("bookmarkColor"), countdownColorCss(state.bookmarkColor)},
        {QStringLiteral("currentScale"), state.currentScale},
        {QStringLiteral("nextScale"), state.nextScale},
        {QStringLiteral("bookmarkScale"), state.bookmarkScale},
        {QStringLiteral("digitsScale"), state.digitsScale},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}  // namespace orvelo
