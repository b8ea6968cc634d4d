#pragma once

// The Settings window's "Backup" page: switches the Primary/Backup link on and off, picks
// its network interface, pairs this machine with another (found on the network or typed by
// address), shows what the link reports as failing and, once paired, the pairing's own
// sections. It does no networking itself: every action is a call into the link or the
// media work, and it shows their published state as it changes. Made anew each time the
// tab is shown; the interfaces are read as it appears, and the link is put in the stored
// configuration then (the link ignores one it already runs).

#include "syncui/BackupPageRules.h"
#include "syncui/BackupPageServices.h"

#include <QWidget>

#include <map>
#include <optional>

class QVBoxLayout;

namespace orvelo {

class BackupHeaderSection;
class BackupManualConnectSection;
class WriteAccessAlert;

// Makes one section of the paired layout (its header, rows and footer) for a pairing record.
using BackupPairedSectionMaker = QWidget* (*)(const BackupPageServices&, const SyncPairing&, QWidget* parent);

class BackupSettingsPanel final : public QWidget {
    Q_OBJECT
public:
    explicit BackupSettingsPanel(BackupPageServices services, QWidget* parent = nullptr);

    // The sections shown, top to bottom (tests and screenshots).
    std::vector<BackupPageSection> shownSections() const { return shown_; }
    const WriteAccessAlert& writeAccessAlert() const { return *alert_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeSetupGuide();
    void relayout();
    // True when the pairing's sections were made anew or removed.
    bool followPairing();

    BackupPageServices services_;
    QVBoxLayout* layout_;
    BackupHeaderSection* header_;
    BackupManualConnectSection* manualConnect_;
    WriteAccessAlert* alert_;
    // The sections built so far, shown or not; the pairing's is made for its record.
    std::map<BackupPageSection, QWidget*> sections_;
    std::optional<SyncPairing> shownPairing_;
    std::vector<BackupPageSection> shown_;
};

}  // namespace orvelo
