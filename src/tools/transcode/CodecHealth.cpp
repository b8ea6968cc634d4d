/*
 * Sorts a codec text into one of three ratings by exact match against two short lists, and names
 * each rating for display.
 */
#include "tools/transcode/CodecHealth.h"

#include <QLatin1StringView>

#include <algorithm>
#include <array>

namespace orvelo {

CodecHealth rateCodecHealth(QStringView format) {
    static constexpr std::array<QLatin1StringView, 7> kProRes{
        QLatin1StringView("apcn"), QLatin1StringView("apch"), QLatin1StringView("apcs"),  QLatin1StringView("apco"),
        QLatin1StringView("ap4h"), QLatin1StringView("ap4x"), QLatin1StringView("prores")};
    static constexpr std::array<QLatin1StringView, 2> kH264{QLatin1StringView("avc1"), QLatin1StringView("h264")};
    // The lists hold lowercase entries, so the text is lowered first: "AVC1" becomes "avc1" and
    // rates ok. An empty text matches nothing and rates poor.
    const QString code = format.toString().toLower();
    const auto is = [&code](QLatin1StringView candidate) { return code == candidate; };
    if (std::any_of(kProRes.begin(), kProRes.end(), is)) return CodecHealth::optimal;
    if (std::any_of(kH264.begin(), kH264.end(), is)) return CodecHealth::ok;
    return CodecHealth::poor;
}

QString displayText(CodecHealth health) {
    switch (health) {
    case CodecHealth::optimal: return QStringLiteral("Optimal");
    case CodecHealth::ok: return QStringLiteral("OK");
    case CodecHealth::poor: return QStringLiteral("May struggle");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

}  // namespace orvelo
