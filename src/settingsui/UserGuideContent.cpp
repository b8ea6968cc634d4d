/*
 * Builds the text of the user guide: a heading, an introduction and one list of titled sections,
 * whose entries pair the name of a control or topic with its description. Two builders hold the
 * sections, the first for the main window, the second for settings, tools and menus.
 * guideSections() joins them in that order on its first call and hands out the same list from then
 * on. The product's name enters at run time, when withProduct() puts it in place of a %1 marker.
 * The wording is fixed English and depends on no setting or device.
 */
#include "settingsui/UserGuideContent.h"

namespace orvelo {
namespace {

// Reads the constant as UTF-16 up to its terminating null, since no length is passed, and makes a
// new string at each call. withProduct() hands the result to QString::arg, which replaces the
// lowest-numbered marker wherever it occurs: if %1 stands in a text twice, both become the name,
// while a %2 beside it stays as written. A text without a marker comes back unchanged, but Qt logs
// a warning, so texts without the name are not sent through withProduct(). A text that holds %1
// and skips that call would show the bare marker to the reader.
QString product() { return QString::fromUtf16(kProductName); }

// Texts that hold the product's name keep it in one place.
QString withProduct(const QString& text) { return text.arg(product()); }

// Returns the six sections about the main window. The order of entries matters, because one refers
// to another by number: the Settings button's text names "Playlist Sidebar, item 14". Counted from
// one, the single click on a clip row is 1, the loop icon 5, the Clear button 11 and the index
// badge 14. An entry added or removed above the badge shifts that number, which then has to be
// changed by hand. The still and audio formats are listed under the Add Files button and again
// under "Images & Audio Files", so a new format belongs in both places.
std::vector<GuideSection> mainWindowSections() {
    // The outer braces hold the sections, the next level a section's title and its list, the
    // innermost a pair with the name first and the description second. Both halves of a pair are
    // strings, so swapping them would compile and show the description as the name. Adjacent
    // literals inside one QStringLiteral join with nothing between them, so a piece that breaks
    // between words keeps its trailing space: without it, "while it is being " and "attached"
    // would read "beingattached". Symbols such as ⋮⋮ and ↻ are typed directly, so the compiler has
    // to read this source as UTF-8.
    return {
        {QStringLiteral("Status Bar (top of preview)"),
         {{QStringLiteral("Device dot (click to open Settings → Device)"),
           QStringLiteral("Green when an AJA or Blackmagic output device is attached, yellow while it is being "
                          "attached, red when there is none or attaching failed. The text beside the dot shows the "
                          "last error, or \"Ready\". Running without a device is a normal state. A click opens "
                          "Settings → Device.")},
          {QStringLiteral("Settings button (top-right)"),
           QStringLiteral("Opens Settings. The loaded clip's position in the playlist is not shown here but by the "
                          "index badge of the clip information (Playlist Sidebar, item 14).")},
          {QStringLiteral("Genlock indicator"),
           QStringLiteral("The output device's reference source (Freerun, External or SDI input) and the format it "
                          "is locked to, refreshed once a second.")},
          {QStringLiteral("fps readout"),
           QStringLiteral("The frame rate at which the output device clocks frames out. The dot on its left grades "
                          "the pacing jitter: green, yellow or red.")},
          {QStringLiteral("Device buffer bar"),
           QStringLiteral("How full the card's AutoCirculate ring is, shown as N/7; yellow when it is nearly full "
                          "or nearly empty. The count of dropped frames beside it counts the driver's underruns for "
                          "the current clip and starts again at zero when a clip loads.")}}},
        {QStringLiteral("Playlist Sidebar (left)"),
         {{QStringLiteral("Clip row (single click)"),
           QStringLiteral("Selects the clip without loading it and shows its details below. Ctrl+click adds or "
                          "removes a row in a multi-selection, ⇧-click extends the selection, Ctrl+A selects "
                          "all.")},
          {QStringLiteral("Clip row (double click)"),
           QStringLiteral("Loads the clip and shows its first frame. Playback starts at once only when \"Auto-play "
                          "video when loaded\" is on in Settings → General.")},
          {QStringLiteral("Drag handle (⋮⋮)"),
           QStringLiteral("Drags one row to a new place. A folder's handle moves the folder with its clips. The "
                          "loaded clip stays loaded.")},
          {QStringLiteral("Row body drag (grab the middle)"),
           QStringLiteral("Grabbing a clip between its name and its format text drags the whole selection. Drop "
                          "between rows to reorder, or on a highlighted folder to move the clips into it.")},
          {QStringLiteral("Loop icon ↻"),
           QStringLiteral("Toggles loop for the clip. Loop and the auto modes exclude each other. Images and audio "
                          "files loop too.")},
          {QStringLiteral("Auto icon ⏵⏵ / ⤴"),
           QStringLiteral("Cycles auto-follow: off → \"[Next]\" (advance to the next clip at the end) → \"[Jump]\" "
                          "(at the end, go back to the first clip of the folder, or of the playlist) → off. The "
                          "mode shows as a \"[Next]\" or \"[Jump]\" tag on the row.")},
          {QStringLiteral("Trash 🗑"),
           QStringLiteral("Removes the clip from the playlist; the file stays on disk. On a folder it removes the "
                          "folder and its clips.")},
          {QStringLiteral("Add Files button"),
           QStringLiteral("Appends files: video MOV, MP4, M4V; stills JPEG, PNG, TIFF, HEIC/HEIF, WebP, BMP, GIF, "
                          "JPEG-2000, PSD; audio WAV, AIFF, MP3, M4A/AAC, FLAC, CAF. Dragging files from the file "
                          "manager works as well.")},
          {QStringLiteral("Add Folder button"),
           QStringLiteral("Adds a folder (group) row. Drag clips into it or drop files on it from the file manager; "
                          "edit its name in the panel below.")},
          {QStringLiteral("Folder row"),
           QStringLiteral("A group whose clips are indented beneath it. Double-click the row, or click its chevron "
                          "on the right, to collapse or expand it. A collapsed folder shows the playing indicator "
                          "while one of its hidden clips plays. Next, previous and auto-advance run through "
                          "folders.")},
          {QStringLiteral("Clear button"),
           QStringLiteral("Empties the playlist and stops playback, after asking first. It can be undone.")},
          {QStringLiteral("Right-click a clip"),
           QStringLiteral("Opens the clip's menu: \"Rename…\", \"Show in File Manager\", \"Copy file to Backup\", "
                          "\"Attach to Image Above\" or \"Detach from Image Above\", \"Loop\", \"Auto-Next\", "
                          "\"Jump-to-First\", \"Delete\", \"Duplicate\" (Ctrl+D), \"Reset\" (clears every per-clip "
                          "setting) and \"Transcode…\". A folder's menu holds \"Rename…\", \"Duplicate\" (with its "
                          "clips), \"Delete\" and \"Collapse\" or \"Expand\".")},
          {QStringLiteral("Name pencil ✎ (in Selected Clip Information)"),
           QStringLiteral("Renames the display name in place, folders too. Return or a click outside commits, Esc "
                          "cancels.")},
          {QStringLiteral("index: N / T badge (Selected Clip Information)"),
           QStringLiteral("The clip's position N among the T clips of the playlist, folders not counted. N is the "
                          "number the OSC address \"/load/index\" takes.")},
          {QStringLiteral("File-path folder icon"), QStringLiteral("Shows the clip's file in the file manager.")},
          {QStringLiteral("Undo / Redo (Ctrl+Z / ⇧Ctrl+Z)"),
           QStringLiteral("Playlist edits undo 6 levels deep: adding and deleting, reordering, renaming, loop and "
                          "auto modes, bookmarks, trims, cue-in-black and Clear. Transport, scrubbing, selection "
                          "and loading are not undoable.")}}},
        {QStringLiteral("Preview & Transport (right)"),
         {{QStringLiteral("Preview window"),
           QStringLiteral("Shows the frame the output device is sending, updated every frame during playback.")},
          {QStringLiteral("Time Elapsed / Timecode / Time Remaining"),
           QStringLiteral("Elapsed and remaining are wall-clock times; the timecode is the frame-accurate SMPTE "
                          "timecode at the playhead.")},
          {QStringLiteral("Timecode label (click)"),
           QStringLiteral("A click cycles the centre readout through embedded timecode, relative timecode and next "
                          "bookmark (the last only once the clip has bookmarks). Bookmark timecodes and the trim "
                          "summary follow the same mode.")},
          {QStringLiteral("Timecode digits (double click)"),
           QStringLiteral("A double click on the value lets you type a timecode; Return seeks to it.")},
          {QStringLiteral("Scrub bar"),
           QStringLiteral("Dragging the playhead snaps to frame boundaries. Yellow tags above the track mark the "
                          "bookmarks.")},
          {QStringLiteral("I / O / X buttons"),
           QStringLiteral("Set trim IN, set trim OUT and clear the trim, at the playhead. Keys I, O and X.")},
          {QStringLiteral("LOOP button"),
           QStringLiteral("Toggles loop for the current clip. Images and audio files loop too.")},
          {QStringLiteral("Prev / Next / FF / RW / Play"),
           QStringLiteral("The standard transport. Prev works in two stages: first to the trim IN or frame 0, then "
                          "to the previous clip. FF and RW step the shuttle through 2× to 32× (shuttle keys J and "
                          "L).")},
          {QStringLiteral("AUTO / FIRST button"),
           QStringLiteral("Cycles auto-follow like the row's auto icon: off → \"AUTO\" (next clip at the end) → "
                          "\"FIRST\" (at the end, the first clip of the folder or playlist) → off. Key U.")},
          {QStringLiteral("–1:00 / –0:30 / –0:15"),
           QStringLiteral("Jump to the point where that much time is left in the clip.")},
          {QStringLiteral("Review Mode jog row (Tools → Review Mode, Ctrl+R)"),
           QStringLiteral("Adds relative jog buttons under the transport, from –30 to +30 s. Each moves the "
                          "playhead by that many seconds and keeps playing or paused as it was.")},
          {QStringLiteral("Bookmark button"),
           QStringLiteral("Stores the playhead as a named jump target of this clip.")},
          {QStringLiteral("Bookmark row (TC button)"),
           QStringLiteral("A click on the bookmark's timecode seeks to it.")},
          {QStringLiteral("Bookmark note field"),
           QStringLiteral("The bookmark's label, edited in place. Return or a click outside commits.")}}},
        {QStringLiteral("Transitions & fades (controls right of the quick-jumps)"),
         {{QStringLiteral("Transition dropdown (boundary effect)"),
           QStringLiteral("How the loaded clip blends into the next one on auto-advance, or into its own start when "
                          "it loops: cross-fade, slide, dip through a colour or wipe. It needs Loop, Auto-Next or "
                          "Jump-to-First and the Fixed output mode (Follow Source cuts instead). The seconds field "
                          "sets the length, 0.1–30 s, taken over the clip's last frames; a looping clip resumes that "
                          "far past its start. The blend is never longer than half the clip.")},
          {QStringLiteral("Fade in / out (independent, always available)"),
           QStringLiteral("Fades the clip up from black over its first N seconds and down to black over its last N "
                          "seconds (0 = none). The fades belong to the clip and stack on any boundary effect; audio "
                          "fades with the picture. A purple badge on the row marks a fade or a boundary effect.")},
          {QStringLiteral("Cross-format boundary transitions"),
           QStringLiteral("The incoming clip may differ in resolution and frame rate; it is scaled into the "
                          "outgoing clip's raster during the blend. Audio cross-fades when the channel counts "
                          "match.")},
          {QStringLiteral("Works with images and audio too"),
           QStringLiteral("Video, images and audio files all take boundary transitions and fades in the same "
                          "way.")}}},
        {QStringLiteral("Images & Audio Files"),
         {{QStringLiteral("Images play like clips"),
           QStringLiteral("Stills (JPEG, PNG, TIFF, HEIC/HEIF, WebP, BMP, GIF, JPEG-2000, PSD) load as rows. A bare "
                          "image plays 10 s and can loop, auto-advance, be trimmed and take transitions; the output "
                          "fits it with letterboxing. The photo icon turns orange when the image's pixel dimensions "
                          "differ from the output format.")},
          {QStringLiteral("Audio files play like clips"),
           QStringLiteral("Audio files (WAV, AIFF, MP3, M4A/AAC, FLAC, CAF) load as rows that play black video with "
                          "sound; they meter, loop, auto-advance, trim and seek like any clip. The row shows the "
                          "channel count and sample rate.")},
          {QStringLiteral("Connect audio to an image"),
           QStringLiteral("An audio row directly below an image joins it with \"Attach to Image Above\" from the "
                          "row's menu. The pair plays as one for the audio's length, driven by the image's loop, "
                          "\"[Next]\" and transition settings; the attached row shrinks to a linked strip.")},
          {QStringLiteral("Detach"),
           QStringLiteral("\"Detach from Image Above\" in the attached row's menu parts them at once. Deleting the "
                          "image detaches the audio too.")},
          {QStringLiteral("Offline linked audio"),
           QStringLiteral("When the audio file's drive is missing, the pair plays silent. Double-click the offline "
                          "row to locate the file again.")}}},
        {QStringLiteral("Audio Meter (right of bookmarks)"),
         {{QStringLiteral("Per-channel bar"),
           QStringLiteral("A 16-segment ladder of envelope peak level for each embedded SDI audio channel: green is "
                          "safe, yellow loud, red clipping. dBFS scale marks at 0, –6, –12, –20, –30 and –40.")},
          {QStringLiteral("Bar (click)"),
           QStringLiteral("Mutes or unmutes that channel: a red slash, a red number, and silence on the "
                          "output.")},
          {QStringLiteral("Bar (hover)"), QStringLiteral("Highlights the channel a click would act on.")},
          {QStringLiteral("Channel numbers below"),
           QStringLiteral("Channels 1–16. Stereo lights 1 and 2; multichannel audio spreads over 1 to N. The bars "
                          "show the result of the routing map in Settings → Audio.")},
          {QStringLiteral("VOL slider (under the meters)"),
           QStringLiteral("Per-clip volume from −60 to +20 dB (0 = the clip's own level); −60 is a full mute and the "
                          "label then reads \"Mute\". Gain changes ramp smoothly and apply to the loaded clip on "
                          "every path its audio takes, while LTC channels keep their level. Saved with the "
                          "project.")}}},
    };
}

// Returns the eight sections that follow those of the main window. Some facts stand in both
// builders and have to change together: the undo depth of 6 levels is given in the sidebar's "Undo
// / Redo" entry and in the Ctrl+Z entry here, and dropping files on the sidebar or on a folder is
// described there and again under "Drag & drop". Paths such as "Settings → Audio" are typed text,
// in titles here and inside descriptions in both builders. Renaming a settings page therefore
// means searching both for the old name.
std::vector<GuideSection> settingsToolsAndMenusSections() {
    // Two entries pass through withProduct(): the description of the paired machines and the name
    // of the Help menu entry, so either half of a pair may carry the marker. The other strings
    // skip arg(), and a percent sign in them would stay as typed. The strings are plain text, not
    // markup: the Transcode section contains a literal "<name>", which a rich-text view would take
    // for a tag. Titles such as "Key & Fill" hold a single ampersand, which a widget that reads
    // mnemonics would swallow unless it is doubled first.
    return {
        {QStringLiteral("Audio Destinations (Settings → Audio)"),
         {{QStringLiteral("Monitor output"),
           QStringLiteral("Plays the programme stereo pair (device channels 1/2 after routing) on an output of this "
                          "computer, such as speakers, headphones or a USB device, independently of the output "
                          "device.")},
          {QStringLiteral("Device audio map"),
           QStringLiteral("A 16-channel routing matrix for the device's embedded audio. On an AJA breakout, channels "
                          "1–8 also go to the XLR outputs (labelled \"SDI+XLR\"). Channels tagged for timecode "
                          "carry LTC and replace any audio routed to them.")}}},
        {QStringLiteral("Countdown (Settings → Countdown)"),
         {{QStringLiteral("One countdown, many surfaces"),
           QStringLiteral("The loaded clip's remaining time, trim included, can show at once on a floating window, a "
                          "full-screen display, a spare DeckLink output, any browser on the local network and over "
                          "OSC. Every surface shows the same snapshot.")},
          {QStringLiteral("Web page"),
           QStringLiteral("A browser pointed at the address shown in Settings → Countdown shows the countdown, and "
                          "recovers by itself after the viewing device sleeps or loses its Wi-Fi.")},
          {QStringLiteral("OSC countdown"),
           QStringLiteral("Sends the remaining time as an OSC string over UDP to the host, port and address set in "
                          "Settings → Countdown.")}}},
        {QStringLiteral("Transcode (Tools → Transcode…)"),
         {{QStringLiteral("Why"),
           QStringLiteral("With all-intra ProRes, seeks, trims and reverse shuttle respond at once. Long-GOP "
                          "sources, H.265/HEVC most of all, may stutter while you scrub them.")},
          {QStringLiteral("The table"),
           QStringLiteral("The window lists every clip with its codec information and a playback rating, the likely "
                          "problem rows ticked already. Pick the ProRes flavour and the resolution, then start the "
                          "transcode.")},
          {QStringLiteral("What happens"),
           QStringLiteral("Writes \"<name>_ProRes.mov\" beside the source file, which is left untouched, and "
                          "switches the row to the new file. Trim, bookmarks, loop and auto modes, volume, folder "
                          "and embedded timecode carry over.")}}},
        {QStringLiteral("System Stats (Tools → System Stats…)"),
         {{QStringLiteral("Live system load"),
           QStringLiteral("The window shows CPU (overall and per core), GPU, memory, thermal state and the connected "
                          "drives with their free space, sampled once a second, to check the headroom before a "
                          "show.")},
          {QStringLiteral("Thermal state"),
           QStringLiteral("A thermal state above Nominal means the system is throttling the machine; it is the first "
                          "sign that heavy clips may drop frames.")}}},
        {QStringLiteral("Key & Fill (Settings → Output)"),
         {{QStringLiteral("Alpha clips on a DeckLink"),
           QStringLiteral("A clip with alpha (ProRes 4444) can drive a DeckLink's hardware keyer as key and fill: "
                          "fill on the sub-device's first SDI output, key on its paired second. Internal keying over "
                          "the card's SDI input is offered as well.")},
          {QStringLiteral("Requirements"),
           QStringLiteral("Needs a DeckLink that can key (Duo 2, Quad 2, 8K Pro and the like), genlock to the vision "
                          "mixer, and the key-and-fill switch in Settings → Output. It takes effect when a clip is "
                          "loaded or reloaded; clips without alpha are not affected.")}}},
        {QStringLiteral("Primary / Backup (Settings → Backup)"),
         {{QStringLiteral("What it is"),
           withProduct(QStringLiteral(
               "Two machines running %1 on one network. The one that pairs becomes the Primary and mirrors its "
               "project, media and transport to the Backup, so you can cut to the Backup at any moment."))},
          {QStringLiteral("Media on the backup"),
           QStringLiteral("The Primary copies missing clips into the Backup's show folder over a mounted share. "
                          "Scanning, copying the missing clips and replacing all share one section; a clip used "
                          "several times is copied once. The Primary also leaves an openable copy of the project for "
                          "the Backup.")},
          {QStringLiteral("If the link drops"),
           QStringLiteral("The Backup keeps playing and unlocks its controls. Short dropouts reconnect by "
                          "themselves; after about 10 s of silence the machines unpair and a red notice appears, "
                          "offering a one-click \"Re-Pair\" (over Bonjour or to the remembered IP address) once the "
                          "peer is back. Pairing again is always the operator's action.")},
          {QStringLiteral("First-time setup"),
           QStringLiteral("Networking, file sharing (SMB) and permissions need a one-time setup before pairing. The "
                          "walkthrough is under Settings → Backup → \"Setup Guide\".")}}},
        {QStringLiteral("Project & Menus"),
         {{QStringLiteral("Ctrl+N / Ctrl+O / Ctrl+S / Ctrl+⇧ S"),
           QStringLiteral("New, open, save and save as. A project keeps the playlist (folders and whether they are "
                          "collapsed) and each clip's trim, loop, auto mode, bookmarks and cue-in-black.")},
          {QStringLiteral("Ctrl+Z / ⇧ Ctrl+Z"),
           QStringLiteral("Undo and redo of playlist edits, 6 levels. Opening or creating a project clears the "
                          "history.")},
          {QStringLiteral("Ctrl+,"), QStringLiteral("Opens Settings.")},
          {withProduct(QStringLiteral("Help → %1 Guide (Ctrl+?)")),
           QStringLiteral("Opens this guide: Settings → Help → Guide.")}}},
        {QStringLiteral("Tips"),
         {{QStringLiteral("Look at the tooltip"),
           QStringLiteral("Most controls carry a one-line tooltip when you hover over them: the quickest reminder of "
                          "what they do.")},
          {QStringLiteral("Help → Keyboard tab"),
           QStringLiteral("The Keyboard tab lists every keyboard shortcut: Space, J/K/L, ←/→, ⇧ with the arrows, "
                          "I/O/X, Y/U, Q/E and the rest.")},
          {QStringLiteral("Drag & drop"),
           QStringLiteral("Files dropped on the sidebar are appended to the playlist; files dropped on a folder row "
                          "go into that folder.")}}},
    };
}

}  // namespace

// The marker closes the text, so a product called "X" gives "Using X". The string is built anew at
// each call, unlike the sections, which are kept after the first.
QString guideHeading() { return withProduct(QStringLiteral("Using %1")); }

// The introduction announces an order, first the window and then the settings, tools and menus,
// and guideSections() matches it by placing the main window's builder first. Changing how the
// builders are joined, or moving a section from one to the other, has to be reflected in this
// wording. It also says that the page lists every interactive element, so a control added to the
// window calls for an entry in mainWindowSections() if the sentence is to stay true.
QString guideIntroduction() {
    // The marker is the first thing in the text, so the name opens the sentence and stands without
    // an article. The pieces become one literal at compile time, before arg() runs, so a single
    // call would also cover a %1 added to a later piece.
    return withProduct(QStringLiteral(
        "%1 is a video player that sends frame-accurate SDI out through an AJA or Blackmagic device. This page lists "
        "every interactive element and what it does, following the window's layout from top to bottom and left to "
        "right, then the settings, tools and menus around it."));
}

// Returns a reference to the one list the program keeps. It stays valid until static objects are
// destroyed at exit, and the list is const and does not change after it is built, so a caller may
// hold on to the reference or to pointers into its sections. Code that runs during static
// destruction must not rely on it, since the list may already be gone by then.
const std::vector<GuideSection>& guideSections() {
    // The lambda is called at once by the parentheses after its body, and its result initialises
    // the static. This lets the list be put together in several statements and still be const. C++
    // runs the initialisation on the first call only; if threads arrive together, one builds the
    // list and the others wait for it. Should the lambda throw, for instance when memory runs out,
    // the static stays uninitialised and the next call tries again.
    static const std::vector<GuideSection> sections = [] {
        // The main window's six sections take indexes 0 to 5 and the eight appended below take 6
        // to 13, fourteen in all. Starting with this builder is what puts the window ahead of the
        // settings in reading order. The returned vector becomes the start of the list directly,
        // without its sections being copied again.
        std::vector<GuideSection> all = mainWindowSections();
        // The second builder's vector is a temporary that the range-based loop keeps alive until
        // its last pass. The loop variable is a non-const reference so that std::move can hand
        // over a section's contents; with a const reference the line would still compile but copy
        // them. The emptied sections are not read again and go away with the temporary. push_back
        // may move the whole list to larger storage as it grows, which does no harm here because
        // nothing points into it yet.
        for (GuideSection& section : settingsToolsAndMenusSections()) all.push_back(std::move(section));
        // Returning the local by name lets the compiler build it in place or move it, so the
        // fourteen sections are not copied on their way into the static.
        return all;
    }();
    // From the second call on, this is the only work left: no section is built and no marker is
    // replaced again. It also means that a change to the texts at run time would not show, as the
    // name was filled in when the list was made.
    return sections;
}

}  // namespace orvelo
