/*
 * Holds the guide's fixed texts as tables that are built once and handed out by reference. The
 * example host name has a function of its own because the checklist and the guide's steps both
 * print it, and so they cannot drift apart. The checklist and the answers otherwise repeat
 * commands and step numbers as plain text, so a change to the steps has to be carried over here by
 * hand.
 */
#include "syncui/BackupSetupGuideContent.h"

namespace orvelo {

// The name combines the computer name that Step 1 suggests, orvelo-backup, with the .local ending
// that mDNS uses. Step 1 spells the computer name out in its own text, so change both together.
QString exampleBackupHostName() { return QStringLiteral("orvelo-backup.local"); }

const std::vector<SetupChecklistRow>& setupChecklist() {
    // Made on the first call and kept until the program ends, so callers may hold the reference.
    // The numbers are written by hand and not taken from the position: a row inserted in the
    // middle means renumbering those after it. The rows follow the order of the work, from network
    // to share to firewall to pairing, so each check can rely on the ones before it.
    static const std::vector<SetupChecklistRow> rows{
        {1, QStringLiteral("Both machines wired, same subnet, fixed IPs"), QStringLiteral("system settings → Network")},
        {2, QStringLiteral("Distinct computer names"), QStringLiteral("Both: hostnamectl")},
        {3, QStringLiteral("ping ") + exampleBackupHostName() + QStringLiteral(" answers"),
         QStringLiteral("Terminal on Primary")},
        {4, QStringLiteral("Samba (or NFS) on, show folder shared"), QStringLiteral("Backup: smb.conf / exports")},
        {5, QStringLiteral("SMB enabled and account added with smbpasswd -a"), QStringLiteral("Backup: Terminal")},
        {6, QStringLiteral("Account has Read & Write on the folder"), QStringLiteral("Backup: ls -ld")},
        {7, QStringLiteral("Share mounted, test file writes"), QStringLiteral("Primary: file manager")},
        {8, QStringLiteral("Share re-mounts at boot"), QStringLiteral("Primary: /etc/fstab")},
        {9, QStringLiteral("avahi-daemon running, mDNS allowed"), QStringLiteral("Both: systemctl, firewall")},
        {10, QStringLiteral("Firewall allows ORVELO"), QStringLiteral("Both: ufw / firewalld")},
        {11, QStringLiteral("Prevent sleep on"), QStringLiteral("Both: ORVELO Settings")},
        {12, QStringLiteral("Paired, folder chosen, Scan shows 0 missing"), QStringLiteral("ORVELO → Backup")},
    };
    return rows;
}

// Two is a minimum width and not a limit: 100 would take three characters and stick out of the
// column. The leading space lines up only in a font whose space is as wide as a digit.
QString checklistNumber(int number) { return QString::asprintf("%2d", number); }

const std::vector<SetupQuestion>& setupTroubleshooting() {
    // Several answers send the reader to Steps 1 to 4 by number, so reordering the steps makes
    // them point to the wrong place. The copy times follow from the rates: 40 GB at 100 MB/s is
    // 400 seconds, about 7 minutes, and ten times the speed gives about 40 seconds. Step 1 quotes
    // the same figures.
    static const std::vector<SetupQuestion> answers{
        {QStringLiteral("The other machine never shows up in the pairing list."),
         QStringLiteral("Discovery is blocked: avahi-daemon is not running on one of the machines, or a firewall or "
                        "a managed venue network drops mDNS. Check Step 4 first, then use Connect by IP. If even "
                        "that fails, confirm that both machines are on the same subnet (the ping test of Step 1).")},
        {QStringLiteral("Pairing works, but \"Media on backup\" scan errors / copies fail."),
         QStringLiteral("That is the file share, not the sync link. Is the share still mounted on the Primary "
                        "(findmnt, or the file manager's sidebar), and can you still drop a file into it by hand? "
                        "Re-check Step 2's permissions and Step 3's write test. After a Backup reboot the share is "
                        "gone until it is mounted again — hence the fstab line in Step 3.")},
        {QStringLiteral("\"Permission denied\" when ORVELO copies."),
         QStringLiteral("The share account can read the folder but not write it: the share is marked read only, "
                        "the account is missing from the Samba users (smbpasswd -a), or the folder belongs to "
                        "another user. Fix it on the Backup, then unmount and mount the share again on the "
                        "Primary.")},
        {QStringLiteral("Everything worked yesterday, dead today."),
         QStringLiteral("Nine times in ten: an address changed (no DHCP reservation), the share did not mount again "
                        "after a reboot, or a machine went to sleep. Steps 1 and 3 and the keep-awake rule of Step 4 "
                        "cover all three.")},
        {QStringLiteral("Copies are slow."),
         QStringLiteral("Wi-Fi, or a 100 Mb switch port. One 1 Gb wired link moves roughly 100 MB/s — a 40 GB ProRes "
                        "reel in about 7 minutes; 10 Gb Ethernet or a direct Thunderbolt cable cuts that to well "
                        "under a minute. Check the link speed with ethtool, or the switch's port lights.")},
        {QStringLiteral("The Backup rebooted mid-show. Now what?"),
         QStringLiteral("Nothing to pair again: the pairing survives any outage, a reboot included. While the "
                        "Backup is away the Primary's top bar is red — \"BACKUP LINK LOST — commands are not "
                        "mirrored\" — and the Primary keeps calling the Backup, so the link comes back by itself "
                        "within seconds of ORVELO running on the Backup again. A restarted Backup follows the "
                        "Primary again at once (its bar reads \"MIRRORING FROM\" and the Primary's name). One that "
                        "only lost the network runs on independently and asks \"Primary is back — follow it "
                        "again?\": click Mirror from Primary there. Nothing re-locks behind your back. Unpair "
                        "only to pair with another machine.")},
    };
    return answers;
}

}  // namespace orvelo
