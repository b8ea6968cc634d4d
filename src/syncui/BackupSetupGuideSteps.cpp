// The guide's introduction and its five steps, written for a Linux crew.

#include "sync/engine/SyncLinkRules.h"
#include "syncui/BackupSetupGuideContent.h"
#include "syncui/BackupSetupGuideView.h"
#include "ui/InterfaceScaling.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvelo {
namespace {

// Pixels between the pieces of the introduction. The layout's margins are zero, so this is the
// only space it adds.
constexpr int kIntroSpacing = 6;

}  // namespace

// Unlike the five steps, which are cards, the introduction is a bare column with a heading. It
// separates the sync link, which works by itself once there is a network, from the file share,
// which is set up by hand; Steps 2 and 3 deal with the latter.
QWidget* BackupSetupGuideView::intro() {
    auto* part = new QWidget(this);
    part->setObjectName(QStringLiteral("intro"));
    auto* layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kIntroSpacing);
    QLabel* heading = text(QStringLiteral("Setting Up Primary / Backup"), false);
    heading->setObjectName(QStringLiteral("heading"));
    scaledFont(heading, TextStyle::title3, std::nullopt, QFont::DemiBold);
    // Without wrapping, a label asks for the full width of its text, and the heading would keep a
    // narrow window from shrinking.
    heading->setWordWrap(true);
    layout->addWidget(heading);
    // A braced list is evaluated from left to right, so the pieces are made in reading order, all
    // of them before the first is added. addWidget then makes each a child of part, whatever
    // parent it was created with.
    for (QWidget* piece :
         {para(QStringLiteral("The Backup feature keeps a second machine mirroring the show — project, media and "
                              "transport — so the switcher operator can cut to the Backup at any moment. Before "
                              "pairing works, the two machines must be able to talk to each other in two ways:")),
          bullet(QStringLiteral("The sync link — ORVELO-to-ORVELO, automatic once the network exists. Carries "
                                "pairing, the project mirror, transport commands, and health checks.")),
          bullet(QStringLiteral("A file share — the Backup shares its show folder, and the Primary mounts it and "
                                "copies media into it. This is a standard Samba (SMB) or NFS share, and the one part "
                                "you set up by hand, once.")),
          para(QStringLiteral("You'll touch both machines. In this guide, Primary is the machine you operate; Backup "
                              "is the mirror."))})
        layout->addWidget(piece);
    return part;
}

QWidget* BackupSetupGuideView::step1Network() {
    // The ping line is joined from pieces so that it names the same host as row 3 of the
    // checklist. A .local name is resolved through mDNS, which Step 4 takes care of; the text
    // offers the plain address for when that does not work yet.
    const QString host = exampleBackupHostName();
    return card(
        QStringLiteral("Step 1 — Connect the two machines (both machines)"),
        {para(QStringLiteral("Use wired Ethernet. Wi-Fi can work for rehearsal, but roaming, congestion, and "
                             "power-save behavior make it the wrong choice for a show. Three good options:")),
         bullet(QStringLiteral("Through the production switch — both machines on the same switch and the same "
                               "subnet. A 10 Gb network (10 GbE switch and network cards) makes media copies about "
                               "ten times faster: a 40 GB ProRes reel in under a minute instead of about seven.")),
         bullet(QStringLiteral("A direct cable — one Ethernet cable between the two machines, no switch. Set the "
                               "port to \"Link-Local Only\" and both machines find each other on 169.254.x.x; for "
                               "predictability give them manual addresses of one private subnet instead, mask "
                               "255.255.255.0, no gateway (e.g. 192.168.50.1 and 192.168.50.2): system settings → "
                               "Network → the wired port → IPv4, or nmcli.")),
         bullet(QStringLiteral("Direct Thunderbolt — where both machines have Thunderbolt ports, a Thunderbolt cable "
                               "is the fastest link. Once the other machine is authorised (boltctl), the kernel's "
                               "thunderbolt-net driver makes a thunderbolt0 network interface; address it as for "
                               "the direct cable.")),
         para(QStringLiteral("Give each machine a fixed address — set by hand, or as a DHCP reservation in the "
                             "router. An address that changes breaks the mounted share and any \"Connect by IP\" "
                             "pairing.")),
         para(QStringLiteral("Name the machines distinctly: sudo hostnamectl set-hostname orvelo-main on the "
                             "Primary, orvelo-backup on the Backup (or system settings → About). Pick names you "
                             "recognise under pressure — orvelo-main and orvelo-backup, not two machines both called "
                             "\"debian\". These names are what the pairing list shows.")),
         para(QStringLiteral("Quick check: on the Primary, open a terminal and run ping ") + host +
              QStringLiteral(" (or the Backup's address). Replies mean the network layer is done."))});
}

// The names set here are used again later. The share is called show and its folder is /srv/show:
// Step 3's SMB addresses use the share name, its NFS line the folder's path. The account showshare
// appears in smb.conf, smbpasswd, adduser and chown, and has to be the same in all four.
QWidget* BackupSetupGuideView::step2ShareFolder() {
    // The numbers are passed by hand and start at 1 in each card, so an added item means
    // renumbering those below it. The permissions check has its own paragraph because Samba
    // applies two rules: the share must be writable, and the account must also have write access
    // to the folder on disk. With "read only = no" but a folder owned by someone else, copies are
    // still refused. The colon in "chown -R showshare:" also sets the group, to the account's
    // login group.
    return card(
        QStringLiteral("Step 2 — Share the show folder (Backup machine)"),
        {para(QStringLiteral("The Backup needs one folder that holds every show file, like the show folder on the "
                             "Primary. The Primary copies media into it over the network.")),
         numbered(1, QStringLiteral("Create or pick the show folder on the Backup — a folder in a user's home, or on "
                                    "a fast external SSD mounted at a fixed place (e.g. /srv/show).")),
         numbered(2, QStringLiteral("Install Samba and turn it on: sudo apt install samba, then sudo systemctl "
                                    "enable --now smbd.")),
         numbered(3, QStringLiteral("Share the folder: add a section to /etc/samba/smb.conf — [show], path = "
                                    "/srv/show, read only = no, valid users = showshare — and run sudo systemctl "
                                    "reload smbd. (NFS instead: a line /srv/show 192.168.50.0/24(rw,sync) in "
                                    "/etc/exports, then sudo exportfs -ra.)")),
         numbered(4, QStringLiteral("Give the account a Samba password: sudo smbpasswd -a showshare. Samba keeps its "
                                    "own password list; without this, logins for that account are refused even "
                                    "though the share exists.")),
         para(QStringLiteral("Which account should the Primary use?")),
         bullet(QStringLiteral("Simplest: the Backup's own login account.")),
         bullet(QStringLiteral("Cleaner for shared rigs: a dedicated account such as \"showshare\" (sudo adduser "
                               "showshare) that owns the show folder and is added with smbpasswd — so nobody's "
                               "personal password is stored on another machine.")),
         bullet(QStringLiteral("Avoid guest access (guest ok = yes) and world-writable folders (chmod 777): a "
                               "writable guest share lets a stray laptop on the venue network trash the show "
                               "folder.")),
         para(QStringLiteral("Permissions check: ls -ld /srv/show must show the chosen account (or a group it is in) "
                             "with write access. When files were put there by several accounts, hand the whole tree "
                             "over once — sudo chown -R showshare: /srv/show — so old subfolders do not keep stale "
                             "permissions."))});
}

// Needs the share and the account from Step 2. The mount in the file manager comes first because
// it shows quickly whether login and writing work; the fstab line then makes the mount lasting.
// That line keeps the password in a file of its own because /etc/fstab is normally readable by
// every user.
QWidget* BackupSetupGuideView::step3MountShare() {
    const QString host = exampleBackupHostName();
    return card(
        QStringLiteral("Step 3 — Mount the share (Primary machine)"),
        {para(QStringLiteral("Two equivalent ways — use whichever you prefer:")),
         bullet(QStringLiteral("Browse — in the file manager open Other Locations (or Network), click the Backup "
                               "machine, then its show share.")),
         bullet(QStringLiteral("By address — in the file manager press Ctrl+L, enter smb://") + host +
                QStringLiteral("/show (or the Backup's IP address instead of its name) and press Enter.")),
         para(QStringLiteral("Then:")),
         numbered(1, QStringLiteral("Log in as the account from Step 2 and choose \"Remember forever\" — the mount "
                                    "must come back without anyone retyping passwords.")),
         numbered(2, QStringLiteral("The share mounts and shows in the file manager's sidebar (on disk under "
                                    "/run/user/<your user id>/gvfs).")),
         numbered(3, QStringLiteral("Verify writing: drag a small file into the mounted folder and delete it again. "
                                    "On a permission error, go back to Step 2's permissions — don't continue until "
                                    "this works.")),
         para(QStringLiteral("Make the mount survive reboots: a share mounted in the file manager does not come back "
                             "by itself after a restart. Mount it from /etc/fstab instead — sudo apt install "
                             "cifs-utils, then a line such as //192.168.50.2/show /mnt/backup-show cifs "
                             "credentials=/etc/orvelo-share.cred,uid=<you>,_netdev,x-systemd.automount 0 0, with "
                             "username= and password= in that file (readable by root only). A reboot of the Primary "
                             "then mounts the Backup's show folder at /mnt/backup-show. For NFS: "
                             "192.168.50.2:/srv/show /mnt/backup-show nfs _netdev,x-systemd.automount 0 0."))});
}

// Each of the three bullets removes a different obstacle, and they can be done in any order, so
// they are not numbered. Blocked discovery only empties the pairing list, and Step 5 still offers
// Connect by IP; a firewall that blocks the link's port stops that way too.
QWidget* BackupSetupGuideView::step4MacOSPermissions() {
    // The two ports come from the link's own constants, so the guide follows when they change. The
    // others are written out because they are the standard ports of their services: 5353 for mDNS,
    // 445 for SMB and 2049 for NFS.
    const QString link = QString::number(SyncLinkRules::kFixedPort);
    const QString clock = QString::number(SyncLinkRules::kClockPort);
    // The link's port appears three times: in the list of ports, in the ufw example, where "/tcp"
    // is joined straight to the number, and in the note on a port already taken. The example opens
    // that port alone; the two UDP ports need rules of their own. The share's ports matter on the
    // Backup, which serves the files.
    return card(
        QStringLiteral("Step 4 — Let ORVELO use the network (both machines)"),
        {bullet(QStringLiteral("Discovery — ORVELO finds the other machine through avahi-daemon (mDNS). Make sure it "
                               "runs on both machines: systemctl status avahi-daemon (sudo apt install avahi-daemon "
                               "if it is missing). While discovery is blocked the Backup tab shows an orange "
                               "warning; fix it, then toggle sync off and on.")),
         bullet(QStringLiteral("Firewall — with a firewall on (ufw or firewalld), allow ORVELO's ports on both "
                               "machines: TCP ") +
                link + QStringLiteral(" for the sync link, UDP ") + clock +
                QStringLiteral(" for the clock and UDP 5353 for discovery (e.g. sudo ufw allow ") + link +
                QStringLiteral("/tcp). When another program holds TCP ") + link +
                QStringLiteral(", the link listens on the port the Backup tab shows. The Backup's share needs TCP 445 "
                               "(Samba) or 2049 (NFS). A firewall that blocks all incoming connections breaks "
                               "pairing outright.")),
         bullet(QStringLiteral("Keep both machines awake — turn on Prevent sleep (Settings → Output → Power) on both, "
                               "and set automatic suspend to off in the desktop's power settings. A sleeping Backup "
                               "is not a backup."))});
}

// The order is binding here. Sync must be on before the machines can find each other, the side
// that starts the pairing becomes the Primary, and Scan needs the folder chosen in item 3. Row 12
// of the checklist sums up the result. The button names are quoted as plain text, so renaming a
// button means changing it here as well.
QWidget* BackupSetupGuideView::step5PairInOrvelo() {
    // Item 3 asks for the folder as the Primary sees it. With the example paths, a file the Backup
    // stores as /srv/show/reel.mov is /mnt/backup-show/reel.mov on the Primary, and the second
    // form is the one to choose. On the Primary, /srv/show would name a folder on its own disk.
    return card(
        QStringLiteral("Step 5 — Pair, point, copy (in ORVELO)"),
        {numbered(1, QStringLiteral("On both machines: Settings → Backup → enable sync. If a machine has several "
                                    "networks, pick the interface that faces the other machine.")),
         numbered(2, QStringLiteral("On the Primary, click \"Pair as my Backup\" beside the Backup in the discovered "
                                    "list — the machine that starts the pairing becomes the Primary — and confirm on "
                                    "the Backup. If the list stays empty because the venue network blocks discovery, "
                                    "use \"Connect by IP\" with the address and port shown on the Backup's Backup "
                                    "tab.")),
         numbered(3, QStringLiteral("Still on the Primary, under Pairing → \"Main show folder on backup machine\" → "
                                    "Choose folder, go to the share mounted in Step 3 (/mnt/backup-show) and select "
                                    "its show folder. This tells ORVELO where the Backup's media lives as the "
                                    "Primary sees it.")),
         numbered(4, QStringLiteral("Click Scan: it compares the playlist with the Backup's folder and reports what "
                                    "is missing. \"Copy missing\" transfers the files, keeping the folder structure "
                                    "below the show root. Big ProRes files take time on 1 Gb Ethernet — do this "
                                    "before doors, not at places.")),
         numbered(5, QStringLiteral("Watch the link indicator go green, and confirm the Backup's playlist mirrors the "
                                    "Primary's."))});
}

}  // namespace orvelo
