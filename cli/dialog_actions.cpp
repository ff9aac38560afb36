// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// The export options as a user's actions in the EDL Output dialog.
#include "cli/dialog_actions.h"

#include <map>

#include "cli/exit_status.h"
#include "host/windows1252.h"
#include "import/printable_text.h"

namespace cli {

namespace {

using Kind = host::DialogAction::Kind;

// Text typed into the dialog is in the host's code page, as the keyboard would give it.
std::string HostText(const std::string& utf8, const std::string& option) {
    // On failure `refused` holds the character that could not be encoded, which the message names.
    std::string bytes;
    char32_t refused = 0;
    if (!host::EncodeWindows1252(utf8, bytes, refused)) {
        throw UsageError("ex-sony: " + option + " \"" + PrintableText(utf8) + "\": the character " +
                         host::CharacterName(refused) + " cannot be typed in the dialog");
    }
    return bytes;
}

/// The title goes into the EDL's TITLE line: a control character would end the line or
/// forge the next one.
std::string TitleText(const std::string& utf8) {
    // The test runs on UTF-8 bytes. Every byte of a multi-byte character is 0x80 or above, so "é"
    // (C3 A9) passes; without the cast such bytes could be negative and count as below 0x20.
    for (const char c : utf8) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            throw UsageError("ex-sony: --title \"" + PrintableText(utf8) +
                             "\": the control character " +
                             host::CharacterName(static_cast<unsigned char>(c)) +
                             " would break the EDL's lines");
        }
    }
    return HostText(utf8, "--title");
}

// Queues a tick or an untick. An option that was not given queues nothing, which leaves the box as
// the dialog set it; a given "false" is an action of its own. The last field keeps the option as
// the user spelled it, for the failure message.
void AddCheck(host::DialogScript& script, int16_t control, const std::optional<bool>& wanted,
              const std::string& on, const std::string& off) {
    if (wanted) {
        script.actions.push_back({Kind::Check, control, "", *wanted, *wanted ? on : off});
    }
}

// A value without an entry passes through unchanged, so it is left to the dialog to accept or
// refuse it as a list item.
std::string Item(const std::map<std::string, std::string>& items, const std::string& value) {
    auto found = items.find(value);
    return found == items.end() ? value : found->second;
}

}  // namespace

// The keys are the words AddExportListOptions accepts for --audio; the two lists have to change
// together.
std::string AudioItem(const std::string& value) {
    return Item({{"follows", "Audio Follows Video"},
                 {"separately", "Audio Separately"},
                 {"at-end", "Audio At End"}},
                value);
}

// The keys likewise match the words accepted for --level-notes.
std::string LevelNotesItem(const std::string& value) {
    return Item({{"none", "None"},
                 {"audio", "Audio Only"},
                 {"keys", "Keys Only"},
                 {"audio-and-keys", "Audio and Keys"}},
                value);
}

host::DialogScript DialogScriptFor(const ExportOptions& options) {
    host::DialogScript script;
    if (options.title) {
        script.actions.push_back(
            {Kind::Type, kTitleControl, TitleText(*options.title), false, "--title"});
    }
    // Only the encoding is checked here, not whether the text is a time code.
    if (options.start) {
        script.actions.push_back(
            {Kind::Type, kStartControl, HostText(*options.start, "--start"), false, "--start"});
    }
    AddCheck(script, kDropFrameControl, options.dropFrame, "--drop-frame", "--no-drop-frame");
    // Create B-roll has to come before the separate-file box, which is greyed while it is off.
    // With --broll --broll-separate the first action enables the second.
    AddCheck(script, kBrollControl, options.broll, "--broll", "--no-broll");
    AddCheck(script, kBrollSeparateControl, options.brollSeparate, "--broll-separate",
             "--broll-in-main");
    if (options.audio) {
        script.actions.push_back(
            {Kind::Choose, kAudioControl, AudioItem(*options.audio), false, "--audio"});
    }
    if (options.levelNotes) {
        script.actions.push_back({Kind::Choose, kLevelNotesControl,
                                  LevelNotesItem(*options.levelNotes), false, "--level-notes"});
    }
    return script;
}

}  // namespace cli
