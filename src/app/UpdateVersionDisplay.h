#pragma once

// The version texts the update checker shows: the display version followed by the
// build number in parentheses.

#include <QString>

namespace orvelo {

class UpdateVersionDisplay {
public:
    static UpdateVersionDisplay& shared();

    // "1.4 (166)"; the version alone when the build is empty.
    static QString label(const QString& version, const QString& build);

    // For an available update: rewrites the installed version to its label and answers
    // the update's label.
    QString formatUpdateVersion(const QString& updateVersion, const QString& updateBuild, QString& installedVersion,
                                const QString& installedBuild) const;
    // For the installed version shown alone.
    QString formatInstalledVersion(const QString& version, const QString& build) const;
};

}  // namespace orvelo
