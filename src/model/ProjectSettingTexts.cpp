/*
 * Copies a settings object without the entries whose text exceeds a length limit, adding a line
 * for each to the caller's list, so that one oversized text does not cost the other settings.
 */
#include "model/ProjectSettingTexts.h"

#include "model/JsonFieldReader.h"

#include <QJsonObject>

namespace orvelo {
namespace {

// Leaves out the members of a settings map whose text is longer than `limit`, noting each.
bool dropOverlongTexts(QJsonObject& map, const char* textKey, qsizetype limit, const QString& where,
                       QStringList* refused) {
    bool dropped = false;
    for (auto entry = map.begin(); entry != map.end();) {
        const QJsonValue value = entry.value();
        const QJsonValue text = textKey ? value.toObject().value(QLatin1String(textKey)) : value;
        // Entries that hold no text pass through, and a text of exactly the limit stays. The size
        // counts UTF-16 units.
        if (!text.isString() || text.toString().size() <= limit) {
            ++entry;
            continue;
        }
        refused->append(QStringLiteral("%1 “%2” (%3 characters)").arg(where, entry.key()).arg(text.toString().size()));
        entry = map.erase(entry);
        dropped = true;
    }
    return dropped;
}

}  // namespace

QJsonValue withoutOverlongSettingTexts(const QJsonValue& settings, QStringList* refused) {
    if (!settings.isObject()) return settings;
    QJsonObject object = settings.toObject();
    QJsonObject values = object.value(QLatin1String("values")).toObject();
    QJsonObject names = object.value(QLatin1String("deviceNames")).toObject();
    // Each map is put back only after a removal, so a missing member, read here as an empty
    // object, is not added to the result.
    if (dropOverlongTexts(values, "s", kMaxOtherTextCharacters, QStringLiteral("setting"), refused))
        object.insert(QLatin1String("values"), values);
    if (dropOverlongTexts(names, nullptr, kMaxNameCharacters, QStringLiteral("device name"), refused))
        object.insert(QLatin1String("deviceNames"), names);
    return object;
}

}  // namespace orvelo
