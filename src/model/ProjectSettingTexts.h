#pragma once

// The settings a project document carries, without texts longer than any real value: a
// setting's text over kMaxOtherTextCharacters or a device name over kMaxNameCharacters is
// left out and noted, as the document's own over-long members are.

#include <QJsonValue>
#include <QStringList>

namespace orvelo {

QJsonValue withoutOverlongSettingTexts(const QJsonValue& settings, QStringList* refused);

}  // namespace orvelo
