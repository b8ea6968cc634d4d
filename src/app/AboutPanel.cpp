/*
 * Fills the texts of the About box from the build constants and the executable's modification
 * time, then shows them in a message box that does not block its caller.
 */
#include "app/AboutPanel.h"

#include "app/BuildInfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>

namespace orvelo {
namespace {
const QString kMissing = QStringLiteral("—");
}

AboutPanelContent aboutPanelContent(const QString& version, const QString& build, const QString& executablePath) {
    AboutPanelContent content{
        QStringLiteral("ORVELO"), version.isEmpty() ? kMissing : version, build.isEmpty() ? kMissing : build, {}};
    // Uses the text after the fallback, so an empty build number reads "Build —".
    content.credits = QStringLiteral("Build ") + content.build;
    const QFileInfo executable(executablePath);
    if (executable.exists()) {
        const QLocale locale;
        const QDateTime modified = executable.lastModified();
        content.credits += QStringLiteral(" · ") + locale.toString(modified.date(), QStringLiteral("d MMM yyyy")) +
                           QLatin1Char(' ') + locale.toString(modified.time(), QLocale::ShortFormat);
    }
    return content;
}

void showAboutPanel(QWidget* parent) {
    const AboutPanelContent content =
        aboutPanelContent(kOrveloVersion, kOrveloBuild, QCoreApplication::applicationFilePath());
    // On the heap because open() returns at once; WA_DeleteOnClose then frees the box when it is
    // closed, with or without a parent.
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("About ") + content.applicationName);
    // The two-argument arg() fills both places in one pass, so a "%2" inside the name would stay
    // as it is.
    box->setText(QStringLiteral("<b style='font-size:15pt'>%1</b><br>Version %2")
                     .arg(content.applicationName.toHtmlEscaped(), content.version.toHtmlEscaped()));
    box->setInformativeText(
        QStringLiteral("<span style='color:gray; font-size:8pt'>%1</span>").arg(content.credits.toHtmlEscaped()));
    box->setIconPixmap({});
    box->open();
    box->raise();
    box->activateWindow();
}

}  // namespace orvelo
