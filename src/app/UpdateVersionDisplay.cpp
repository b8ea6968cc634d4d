/*
 * Builds the version texts for update messages; the formatting methods share label() and keep no
 * state.
 */
#include "app/UpdateVersionDisplay.h"

namespace orvelo {

UpdateVersionDisplay& UpdateVersionDisplay::shared() {
    static UpdateVersionDisplay display;
    return display;
}

QString UpdateVersionDisplay::label(const QString& version, const QString& build) {
    return build.isEmpty() ? version : version + QStringLiteral(" (") + build + QLatin1Char(')');
}

QString UpdateVersionDisplay::formatUpdateVersion(const QString& updateVersion, const QString& updateBuild,
                                                  QString& installedVersion, const QString& installedBuild) const {
    // The caller's string is both input and output, so passing the same variable a second time
    // would append the build again.
    installedVersion = label(installedVersion, installedBuild);
    return label(updateVersion, updateBuild);
}

QString UpdateVersionDisplay::formatInstalledVersion(const QString& version, const QString& build) const {
    return label(version, build);
}

}  // namespace orvelo
