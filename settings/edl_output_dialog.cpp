// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The "EDL Output" dialog: its procedure, its initialisation and its commands.
#include "settings/edl_output_dialog.h"

#include "settings/preferences.h"
#include "shell/module_instance.h"

namespace {

// Fills a dialog from the SettingsDialogBlock whose handle arrives with WM_INITDIALOG, and writes
// the user's choices back on OK. Initialisation attaches the handle to the window; each later
// command fetches it from there and keeps it locked while the command runs. The start time is
// typed in one control and echoed, as understood, in a second one, and OK reads the echo. The
// dialog ends with 1 for an accepted OK and with 0 for Cancel or closing.
constexpr int16_t kDialogTexts = 3999;  // file naming and dialog texts
constexpr int16_t kListTexts = 4005;    // items of the two drop-down lists
constexpr int16_t kStartItem = 5;       // "01:00:00:00"
constexpr int16_t kBrollWarningItem = 10;
constexpr uint32_t kWipeCodesNotice = 0x57495053;  // 'WIPS'
// HostEnableDialogItem takes these two values, so zero enables a control and 255 greys it, the
// reverse of a boolean.
constexpr int16_t kGreyed = 255;
constexpr int16_t kEnabled = 0;
// End position used with start 0 to select a whole text; it lies beyond the 255 characters the
// edit controls are limited to.
constexpr int16_t kWholeText = 32767;

// Appends items first to last in order. In an unsorted box an item lands at position item - first,
// which ShowChoices and ConfirmChoices count on: level notes item 4 is position 0 and is stored as
// 1.
void AddListItems(HostWindow dialog, int16_t id, int16_t first, int16_t last) {
    char text[256];
    for (int16_t item = first; item <= last; ++item) {
        // Emptied on each pass, so that a lookup that writes nothing cannot repeat the previous
        // item.
        text[0] = 0;
        HostGetIndexedString(text, kListTexts, item);
        SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(text));
    }
}

int16_t FrameRateItem(int16_t rateCode) {
    switch (rateCode) {
        case 1:
            return 6;  // "30fps"
        case 0:
            return 7;  // "25fps"
        case 2:
            return 8;  // "24fps"
        default:
            return 9;  // "Unknown"
    }
}

void ProposeTitle(HostWindow dialog, const char* projectName) {
    unsigned char title[64] = {};
    const unsigned char* counted = HostDerefTextHandle(projectName);
    if (counted != nullptr) {
        // The first byte is the length. A count of 200 is cut to 63, so 64 bytes are copied, just
        // filling title; the count byte is then rewritten to match the shortened text.
        int length = counted[0] < 63 ? counted[0] : 63;
        HostCopyBytes(counted, title, length + 1);
        title[0] = uint8_t(length);
    }
    HostPascalToCString(title);
    HostSetDialogItemText(dialog, IDC_TITLE, reinterpret_cast<const char*>(title));
}

void ShowChoices(HostWindow dialog, const ExportPreferences& choices) {
    // Stored modes count from 1 and list positions from 0; ConfirmChoices adds the 1 back.
    HostSetDialogItemValue(dialog, IDC_AUDIO_MODE, int16_t(choices.audioMode - 1));
    HostSetDialogItemValue(dialog, IDC_LEVEL_NOTES, int16_t(choices.levelNotes - 1));
    // The box shows the stored state even when it is greyed.
    HostSetDialogItemValue(dialog, IDC_DROP_FRAME, choices.dropFrame);
    HostSetDialogItemValue(dialog, IDC_CREATE_BROLL, choices.createBroll);
    if (choices.createBroll != 0) {
        HostSetDialogItemValue(dialog, IDC_BROLL_SEPARATE, choices.brollSeparate);
    } else {
        HostEnableDialogItem(dialog, IDC_BROLL_SEPARATE, kGreyed);
    }
}

// Depends on the system's ANSI code page: byte 0x83 is a lead byte in code page 932, while code
// page 1252 has none, so there the result is false for every text.
bool HasLeadByte(const char* text) {
    for (const char* c = text; *c != 0; ++c) {
        if (IsDBCSLeadByte(uint8_t(*c))) {
            return true;
        }
    }
    return false;
}

// OK: checks the title and the B-roll placement, then takes every control into the block.
void ConfirmChoices(HostWindow dialog, SettingsDialogBlock* block) {
    // The title goes straight into the block, before the checks, so a refused OK has already
    // replaced the title there. The other fields change only once both checks have passed.
    HostGetDialogItemText(dialog, IDC_TITLE, block->settings.title);
    if (HasLeadByte(block->settings.title)) {
        HostSelectDialogItemText(dialog, IDC_TITLE, 0, kWholeText);
        MessageBeep(0);
        return;
    }
    if (HostGetDialogItemValue(dialog, IDC_CREATE_BROLL) != 0 &&
        HostGetDialogItemValue(dialog, IDC_BROLL_SEPARATE) == 0) {
        // Answer 2 returns without EndDialog, which leaves the dialog open for another choice; any
        // other answer carries on with the B-roll not separate.
        if (HostAlert(0, 1, kDialogTexts, kBrollWarningItem, 0, 0) == 2) {
            return;
        }
    }
    AnsiUpperBuff(block->settings.title, uint16_t(lstrlen(block->settings.title)));

    char start[256] = {};
    HostGetDialogItemText(dialog, IDC_START_UNDERSTOOD, start);
    int16_t dropFrame = HostGetDialogItemValue(dialog, IDC_DROP_FRAME);
    block->preferences.dropFrame = dropFrame;
    // Drop-frame labels exist only at 30 fps: at any other rate the greyed box keeps the
    // stored choice but does not reach the time code.
    int8_t rateCode = int8_t(block->settings.rateCode);
    uint8_t startIsDropFrame = rateCode == 1 ? uint8_t(dropFrame) : 0;
    HostParseTimecode(start, &block->settings.startTimecode, startIsDropFrame, rateCode);

    int16_t audioMode = int16_t(HostGetDialogItemValue(dialog, IDC_AUDIO_MODE) + 1);
    int16_t levelNotes = int16_t(HostGetDialogItemValue(dialog, IDC_LEVEL_NOTES) + 1);
    block->preferences.audioMode = audioMode;
    block->settings.audioMode = audioMode;
    block->preferences.levelNotes = levelNotes;
    block->settings.levelNotes = levelNotes;

    int16_t createBroll = HostGetDialogItemValue(dialog, IDC_CREATE_BROLL);
    int16_t brollSeparate = HostGetDialogItemValue(dialog, IDC_BROLL_SEPARATE);
    // The preferences get the low byte sign-extended, the settings get it unsigned: 1 is 1 in
    // both, but 255 would be -1 in the first and 255 in the second.
    block->preferences.createBroll = int16_t(int8_t(createBroll));
    block->settings.createBroll = uint8_t(createBroll);
    block->preferences.brollSeparate = int16_t(int8_t(brollSeparate));
    block->settings.brollSeparate = uint8_t(brollSeparate);

    EndDialog(dialog, 1);
}

// Shows in control 12 how the text typed in control 11 reads as a time code.
void ShowUnderstoodStart(HostWindow dialog, int16_t rateCode) {
    char text[256] = {};
    HostGetDialogItemText(dialog, IDC_START_TYPED, text);
    // Text that cannot be read leaves the value as it starts here: zero frames.
    TimecodeValue value = {0, 0, int8_t(rateCode)};
    HostTextToTimecode(text, &value, rateCode);
    // The buffer is reused: the typed text is replaced by the time code written out from value.
    // The result goes to the second control, so the user's own typing stays as it is.
    HostTimecodeToText(text, &value);
    HostSetDialogItemText(dialog, IDC_START_UNDERSTOOD, text);
}

void CreateBrollClicked(HostWindow dialog) {
    if (HostGetDialogItemValue(dialog, IDC_CREATE_BROLL) != 0) {
        HostEnableDialogItem(dialog, IDC_BROLL_SEPARATE, kEnabled);
    } else {
        // Cleared before greying, so that an OK with B-roll switched off does not store a leftover
        // tick. Switching B-roll on again starts with the box unticked.
        HostSetDialogItemValue(dialog, IDC_BROLL_SEPARATE, 0);
        HostEnableDialogItem(dialog, IDC_BROLL_SEPARATE, kGreyed);
    }
}

}  // namespace

int16_t EdlOutputDialogProc(HostWindow dialog, uint16_t message, uint16_t wParam, intptr_t lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return InitEdlOutputDialog(dialog, wParam, reinterpret_cast<HostHandle>(lParam));
        case WM_COMMAND:
            // The notification code is the high word of lParam, as in 16-bit Windows: 0x03001234
            // gives 0x0300, which is EN_CHANGE.
            EdlOutputCommand(dialog, int16_t(wParam), uint16_t(uintptr_t(lParam) >> 16));
            return 0;
        case WM_CLOSE:
            EndDialog(dialog, 0);
            return 0;
        case WM_DESTROY:
            HostDetachDialogData(dialog);
            HostDialogDestroyed(dialog, 0, 0, 0, 0);
            return 0;
        default:
            return 0;
    }
}

int16_t InitEdlOutputDialog(HostWindow dialog, uint16_t wParam, HostHandle block) {
    HostInitDialog(dialog, WM_INITDIALOG, wParam, reinterpret_cast<intptr_t>(block),
                   kEdlOutputHelpId);
    // Must come before any command that needs the block, since EdlOutputCommand ignores commands
    // while no handle is attached.
    HostAttachDialogData(dialog, block);
    HostPlaceDialog(dialog);

    int16_t previous = HostGetResourceModule();
    // The indexed texts below are this module's own resources, so it is made current for the
    // lookups and the previous module is put back before returning.
    HostSetResourceModule(ModuleInstance());

    auto* contents = static_cast<SettingsDialogBlock*>(HostLockHandle(block));
    AddListItems(dialog, IDC_AUDIO_MODE, 1, 3);
    AddListItems(dialog, IDC_LEVEL_NOTES, 4, 7);
    ProposeTitle(dialog, contents->settings.projectName);
    // 255 characters and the terminating zero fit the 256-byte buffer that ShowUnderstoodStart
    // reads this control into.
    SendDlgItemMessage(dialog, IDC_START_TYPED, EM_LIMITTEXT, 255, 0);
    SendDlgItemMessage(dialog, IDC_TITLE, EM_LIMITTEXT, 255, 0);

    char text[256] = {};
    int16_t rateCode = contents->settings.rateCode;
    HostGetIndexedString(text, kDialogTexts, FrameRateItem(rateCode));
    HostSetDialogItemText(dialog, IDC_FRAME_RATE, text);
    if (rateCode != 1) {
        HostEnableDialogItem(dialog, IDC_DROP_FRAME, kGreyed);
    }
    // Drops the frame rate text, so that a lookup that writes nothing cannot show it as the start
    // time.
    text[0] = 0;
    HostGetIndexedString(text, kDialogTexts, kStartItem);
    HostSetDialogItemText(dialog, IDC_START_TYPED, text);
    // Both controls start with the same text, so OK finds a start time even if the user never
    // types one.
    HostSetDialogItemText(dialog, IDC_START_UNDERSTOOD, text);

    ExportPreferences choices = contents->preferences;
    ShowChoices(dialog, choices);
    HostUnlockHandle(block);

    HostSelectDialogItemText(dialog, IDC_TITLE, 0, kWholeText);
    HostSetResourceModule(previous);
    return 1;
}

void EdlOutputCommand(HostWindow dialog, int16_t id, uint16_t notification) {
    HostHandle blockHandle = HostGetDialogData(dialog);
    if (blockHandle == nullptr) {
        return;
    }
    // Every case leaves the switch by break, and the early returns of ConfirmChoices end only that
    // function, so the unlock at the end always matches this lock.
    auto* block = static_cast<SettingsDialogBlock*>(HostLockHandle(blockHandle));
    switch (id) {
        case IDC_OK:
            ConfirmChoices(dialog, block);
            break;
        case IDC_CANCEL:
            EndDialog(dialog, 0);
            break;
        case IDC_START_TYPED:
            if (notification == EN_CHANGE) {
                ShowUnderstoodStart(dialog, block->settings.rateCode);
            }
            break;
        case IDC_CREATE_BROLL:
            CreateBrollClicked(dialog);
            break;
        case IDC_WIPE_CODES:
            // Only sends the notice; the dialog stays open and the block is not changed here.
            HostNotify(kWipeCodesNotice, 0, 0, nullptr, 1);
            break;
        default:
            break;
    }
    HostUnlockHandle(blockHandle);
}
