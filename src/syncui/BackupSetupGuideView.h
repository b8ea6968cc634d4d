#pragma once

// The Primary/Backup setup guide: a static page that walks the crew through the one-time
// setup two machines need before they pair and media can be copied — the network between
// them, a shared show folder on the Backup, mounting it on the Primary, the system's
// network settings, then pairing and the first copy — with a checklist and answers to the
// common problems. Every text can be selected; its fonts follow the interface scale, its
// spacings and paddings do not. It has neither scroll bars nor outer margins: its host
// gives it those.

#include <QString>
#include <QWidget>

#include <initializer_list>

class QLabel;

namespace orvelo {

struct SetupChecklistRow;

class BackupSetupGuideView final : public QWidget {
    Q_OBJECT
public:
    explicit BackupSetupGuideView(QWidget* parent = nullptr);

private:
    // The parts of the page, in order.
    QWidget* intro();
    QWidget* step1Network();
    QWidget* step2ShareFolder();
    QWidget* step3MountShare();
    // Here: the firewall, avahi-daemon and the desktop's power settings.
    QWidget* step4MacOSPermissions();
    QWidget* step5PairInOrvelo();
    QWidget* checklist();
    QWidget* troubleshooting();

    // A titled panel around its content's pieces, top to bottom.
    QWidget* card(const QString& title, std::initializer_list<QWidget*> content);
    QWidget* para(const QString& text);
    QWidget* bullet(const QString& text);
    QWidget* numbered(int number, const QString& text);
    QWidget* qa(const QString& question, const QString& answer);
    QWidget* checklistRow(const SetupChecklistRow& row);

    QWidget* markedLine(const QString& mark, bool monospacedMark, const QString& text);
    // A selectable text in the secondary colour, or the primary one.
    QLabel* text(const QString& text, bool secondary);
};

}  // namespace orvelo
