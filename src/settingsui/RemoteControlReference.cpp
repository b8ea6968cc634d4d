/*
 * Supplies the fixed English text of the API reference: introductions, bullets, an example and two
 * tables of names with explanations. Nothing here takes input or reads a setting, so the wording
 * stays the same whatever prefix or port is in use. The texts are plain strings that no code here
 * ties to the program's behaviour, so a changed command, range or menu name needs its wording
 * changed by hand. The two tables are built on first use and shared by reference; the other
 * functions return their text by value.
 */
#include "settingsui/RemoteControlReference.h"

namespace orvelo {

// Names the Settings → API page twice, as the place of the switch and of the machine's address;
// both mentions have to follow if that page is renamed.
QString oscReferenceIntroduction() {
    return QStringLiteral(
        "Switch remote control on in Settings → API. The program then listens for OSC over UDP on the chosen port, on "
        "all network interfaces, and carries out each message as if the matching key had been pressed. Send from the "
        "controller to this machine's address, shown in Settings → API, on that port.");
}

// Each string carries its own bullet sign, so a view that adds list marks would show two. The list
// is built anew on each call, and a caller may change its copy freely.
QStringList oscReferenceBullets() {
    return {
        QStringLiteral("• Addresses ignore letter case."),
        QStringLiteral("• With an address prefix set (default \"orvelo\") every address has the form "
                       "\"/orvelo/<command>\"; an empty prefix gives flat \"/<command>\" addresses."),
        QStringLiteral("• Numeric arguments may be integers or floats."),
        QStringLiteral("• A message whose value is 0 counts as a button release and is ignored, so controllers that "
                       "send both press and release fire once."),
    };
}

// Rows give the addresses without a prefix; with the default one, "/play" is sent as
// "/orvelo/play". Angle brackets hold the type of an argument, and the boolean rows also say what
// happens without one. The header states the number of rows, so adding or removing one means
// updating it there.
const std::vector<ReferenceRow>& oscReferenceRows() {
    // Several addresses on one row are three spaces apart; an argument follows after two.
    static const std::vector<ReferenceRow> rows{
        {QStringLiteral("/play   /pause   /playpause"),
         QStringLiteral("Play, pause, or toggle between them. Play and pause also end a fast-forward or rewind "
                        "shuttle and return to normal speed.")},
        {QStringLiteral("/ff   /rewind"),
         QStringLiteral("Forward or reverse shuttle; each message steps the speed 2× → 4× → … → 32×.")},
        {QStringLiteral("/jumptostart   /jumptoend"),
         QStringLiteral("Go to the start or the end of the clip, or to its trim IN or OUT point.")},
        {QStringLiteral("/markin   /markout   /cleartrim"),
         QStringLiteral("Set trim IN or OUT at the playhead, or remove the trim.")},
        {QStringLiteral("/loop  <boolean>"),
         QStringLiteral("Without an argument, toggles looping; 0 switches it off, 1 on.")},
        {QStringLiteral("/autonext  <boolean>"),
         QStringLiteral("Without an argument, toggles auto-next (the \"[Next]\" mode); 0 switches it off, 1 on.")},
        {QStringLiteral("/select/next   /select/prev"),
         QStringLiteral("Move the playlist selection down or up without loading.")},
        {QStringLiteral("/load"),
         QStringLiteral("Load the selected clip. Whether it starts playing follows the \"Auto-play video when "
                        "loaded\" setting (Settings → General).")},
        {QStringLiteral("/clip/next   /clip/prev"), QStringLiteral("Move to the next or previous clip and cue it.")},
        {QStringLiteral("/load/name  <string>"),
         QStringLiteral("Load the clip whose name equals the argument, ignoring letter case.")},
        {QStringLiteral("/load/index  <int>"),
         QStringLiteral("Load the clip at that position, counted from 1 over clips only (folders are not counted). "
                        "The index badge in the selected clip's information panel shows this number.")},
        {QStringLiteral("/jumptolast  <int> or <float>"),
         QStringLiteral("Seek to the point where that many seconds of the clip remain: \"/jumptolast 12\" goes to 12 "
                        "seconds before the end.")},
        {QStringLiteral("/jump  <int> or <float>"),
         QStringLiteral("Move the playhead by that many seconds from where it is; a negative value moves back.")},
        {QStringLiteral("/goto/seconds  <int> or <float>"),
         QStringLiteral("Seek to that many seconds after the start of the clip.")},
        {QStringLiteral("/goto/percent  <int>"), QStringLiteral("Seek to that percentage (0 to 100) of the clip.")},
        {QStringLiteral("/jumptomark  <int>"),
         QStringLiteral("Jump to that bookmark of the loaded clip, counted from 1 in timecode order.")},
        {QStringLiteral("/muteall  <boolean>"),
         QStringLiteral("Without an argument, toggles. 1 mutes every SDI audio channel except channels that carry "
                        "timecode, 0 unmutes. The same as the ⇧M key.")},
        {QStringLiteral("/volume/adjust  <float>"),
         QStringLiteral("Change the loaded clip's volume by that many dB, fractions allowed (such as 0.5), within "
                        "−60 … +20 dB.")},
    };
    // The table is a function-local static, built once even when threads call at the same time, so
    // the reference stays valid until the program ends.
    return rows;
}

// Uses the same command and amount as the jumptolast row, with the prefix added. The default
// prefix is spelled out here as well as in the bullets and has to match them.
QString oscReferenceExample() {
    return QStringLiteral(
        "Example with the default prefix, sent to a machine at 192.168.1.50 on port 8017: address "
        "\"/orvelo/jumptolast\" with one float argument, 12.0 (oscsend 192.168.1.50 8017 /orvelo/jumptolast f 12.0).");
}

QString timecodeControlIntroduction() {
    return QStringLiteral(
        "Clips can be started by incoming LTC. A clip given a trigger timecode is loaded and played the moment the "
        "house timecode reaches it. 24, 25 and 30 fps and drop-frame are recognised automatically.");
}

// The first four rows carry their number in the name, so inserting or moving a step means
// renumbering by hand. The last row has no number: it checks the feed and is no part of the setup
// order. In step 4 the digits 10235900 are read as pairs: 10, 23, 59 and 00.
const std::vector<ReferenceRow>& timecodeControlSteps() {
    static const std::vector<ReferenceRow> steps{
        {QStringLiteral("1 · Enable TC Control (Settings → API)"),
         QStringLiteral("The LTC reader runs only while this is on. LTC arrives on an audio input, so the sound "
                        "system must let the program record from it.")},
        {QStringLiteral("2 · Pick the LTC input"),
         QStringLiteral("The audio device that carries the LTC signal. It need not be the system's default input, "
                        "which can stay with another microphone.")},
        {QStringLiteral("3 · Pick the LTC channel"),
         QStringLiteral("Automatic follows the loudest channel of that device; choose a fixed input when programme "
                        "audio shares the device. The row beneath the picker shows the incoming timecode, its rate "
                        "and the input level.")},
        {QStringLiteral("4 · Right-click a clip → Set Trigger Timecode…"),
         QStringLiteral("Type the trigger as digits (10235900 becomes 10:23:59:00) and press Set; the playlist row "
                        "shows the trigger. One timecode can belong to one clip only. Reset removes it, and "
                        "duplicating a clip does not copy it.")},
        {QStringLiteral("Tools → Incoming Timecode…"),
         QStringLiteral("A floating window, always on top, with the running incoming timecode, to check the feed at "
                        "a glance.")},
    };
    return steps;
}

// The limit of one second is written into the text, so it has to follow any change to the rule
// that fires cues.
QString timecodeControlClosing() {
    return QStringLiteral(
        "Cues fire when the timecode crosses them, so a missed frame cannot skip one. A jump backwards re-arms the "
        "list; a jump forwards of more than one second does not fire the cues it passes over.");
}

}  // namespace orvelo
