#pragma once

// One machine's "Project settings" section over its real settings, registry and settings
// sync: the link's published state set by the test, or a started, paired link whose
// heartbeat carries this machine's kept-local and attention lists. The section's pieces are
// found as the operator sees them.

#include "BackupPageMachine.h"

#include <QGroupBox>
#include <QString>

#include <memory>

namespace orvelo::test {

// The label of the countdown's first colour change, a setting the tests keep local.
inline const QString kT1ColorLabel = "Countdown color change 1 — color";

class SettingsSyncWorld : public BackupPageMachine {
public:
    // Paired in this role; the link's state is the test's.
    explicit SettingsSyncWorld(SyncRole role);
    // Over a started, paired link, whose heartbeat carries this machine's lists while the
    // world lives.
    explicit SettingsSyncWorld(SyncEngine& startedLink);
    ~SettingsSyncWorld();

    // Builds the whole section for the engine's pairing, header and explanation included.
    void build();

    // The status line's text and its circle's colour.
    QString status() const;
    QColor statusColor() const;
    // The labels of the kept-local rows, top to bottom.
    QStringList keptLocalRows() const;
    // Clicks "Use Primary's" on the row of this label; false when the row shows no button.
    bool usePrimarys(const QString& label) const;
    // The attention messages shown, top to bottom.
    QStringList attention() const;
    bool shows(const QString& name) const;
    QString text(const QString& name) const;
    QAbstractButton* resetAll() const;
    // The kept-local values as stored for the next launch.
    SettingValueMap storedOverrides();
    // Keeps the section's picture at both interface scales under ORVELO_SCREENSHOT_DIR.
    void screenshot(const QString& name);

    ProjectSettingsSync& sync;
    std::unique_ptr<QWidget> section;

private:
    void install();
};

}  // namespace orvelo::test
