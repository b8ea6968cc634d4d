#include "app/UpdateVersionDisplay.h"

namespace orvelo {

UpdateVersionDisplay& UpdateVersionDisplay::shared() {
    static UpdateVersionDisplay display;
    return display;
}

QString UpdateVersionDisplay::label(const QString& version, const QString& build) {
    return build.isEmpty() ? version : version + QStringLiteral(" (") + build + QLatin1Char(')');
}

QString UpdateVersionDisplay::formatUpdateVersion(const QString& updateDisplayVersion, const QString& updateVersion,
                                                  QString& installedDisplayVersion,
                                                  const QString& installedBundleVersion) const {
    installedDisplayVersion = label(installedDisplayVersion, installedBundleVersion);
    return label(updateDisplayVersion, updateVersion);
}

QString UpdateVersionDisplay::formatInstalledVersion(const QString& displayVersion,
                                                     const QString& bundleVersion) const {
    return label(displayVersion, bundleVersion);
}

}  // namespace orvelo
