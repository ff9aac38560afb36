// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Choosing, naming and creating the EDL file and the separate B-roll EDL file.
#include "settings/output_files.h"

#include "settings/edl_output_dialog.h"
#include "shell/module_instance.h"

namespace {

constexpr int16_t kFileTexts = 3999;
constexpr int16_t kSaveEdlPrompt = 1;          // "Save EDL as:"
constexpr int16_t kEdlExtension = 2;           // ".EDL"
constexpr int16_t kSaveBrollPrompt = 3;        // "Save B-Reel EDL as:"
constexpr int16_t kBrollExtension = 4;         // ".BREEL"
constexpr uint32_t kEdlFileType = 0x45444C45;  // 'EDLE'

// A project name is outside input: a '/' or a control character would make the proposal
// name another folder or an unreadable file, so each becomes '_'.
char FileNameCharacter(char c) {
    auto byte = uint8_t(c);
    return c == '/' || byte < 0x20 || byte == 0x7F ? '_' : c;
}

// Copies at most kLongestNameInFileName bytes of the name, never half of a double-byte
// character.
void CopyNameForFile(const char* projectName, char* name) {
    int length = 0;
    for (const char* c = projectName; *c != 0;) {
        int width = IsDBCSLeadByte(uint8_t(*c)) && c[1] != 0 ? 2 : 1;
        if (length + width > kLongestNameInFileName) {
            break;
        }
        for (int i = 0; i < width; ++i) {
            name[length++] = FileNameCharacter(*c++);
        }
    }
    name[length] = 0;
}

// One save dialog and the creation of its file.
int16_t ChooseAndCreateFile(const char* defaultName, int16_t promptItem, FileSpec* reference,
                            HostFile* file) {
    char prompt[128] = {};
    HostGetIndexedString(prompt, kFileTexts, promptItem);
    FileSpec chosen = {};
    lstrcpy(chosen.path, defaultName);

    const uint32_t fileType = kEdlFileType;
    if (HostPutFileDialog(1, &fileType, chosen.path, prompt, kEdlOutputHelpId) == 0) {
        return 1;
    }
    if (HostCreateFile(chosen.path, 0, 0, 0) != 0) {
        HostFileErrorAlert(0, 1007, 61, 0, chosen.path);
        return 1;
    }
    // The file that is there is not removed first: the host writes the new one beside it and
    // puts it in place only when it is closed whole, so a failed export leaves the old file.
    char openReference[136] = {};
    HostFile opened = OpenFile(chosen.path, openReference, OF_CREATE | OF_READWRITE);
    if (opened < 0) {
        return 1;
    }
    *reference = chosen;
    *file = opened;
    return 0;
}

/// Where "_N" goes in a file name (the part after the last '/'): before ".EDL.BREEL" when it
/// ends so, else before its last '.', else at its end. A leading '.' is no extension.
int InsertionPoint(const char* path, int length) {
    int nameStart = 0;
    for (int i = 0; i < length; ++i) {
        if (path[i] == '/') {
            nameStart = i + 1;
        }
    }
    const char brollEnding[] = ".EDL.BREEL";
    const int brollLength = int(sizeof brollEnding) - 1;
    if (length - nameStart > brollLength &&
        lstrcmpi(path + length - brollLength, brollEnding) == 0) {
        return length - brollLength;
    }
    for (int i = length - 1; i > nameStart; --i) {
        if (path[i] == '.') {
            return i;
        }
    }
    return length;
}

}  // namespace

bool FurtherListFileName(const char* firstPath, int16_t list, char* name) {
    const int length = lstrlen(firstPath);
    const int at = InsertionPoint(firstPath, length);
    char suffix[8] = {'_'};
    HostNumberToString(list, suffix + 1);
    const int suffixLength = lstrlen(suffix);
    const int longest = kFileNameBuffer - 1;
    // The name before its ending gives up as many characters as the suffix needs.
    int kept = at;
    if (length + suffixLength > longest) {
        kept = longest - suffixLength - (length - at);
    }
    int nameStart = 0;
    for (int i = 0; i < at; ++i) {
        if (firstPath[i] == '/') {
            nameStart = i + 1;
        }
    }
    if (kept < at) {
        // Never half of a double-byte character.
        int whole = nameStart;
        for (int i = nameStart; i < kept;) {
            int width = IsDBCSLeadByte(uint8_t(firstPath[i])) && i + 1 < at ? 2 : 1;
            if (i + width > kept) {
                break;
            }
            i += width;
            whole = i;
        }
        kept = whole;
    }
    if (kept <= nameStart) {
        name[0] = 0;
        return false;
    }
    HostCopyBytes(firstPath, name, kept);
    HostCopyBytes(suffix, name + kept, suffixLength);
    HostCopyBytes(firstPath + at, name + kept + suffixLength, length - at);
    name[kept + suffixLength + (length - at)] = 0;
    return true;
}

int16_t ChooseFurtherListFile(const char* firstPath, int16_t document, int16_t list,
                              FileSpec* reference, HostFile* file) {
    char name[kFileNameBuffer] = {};
    if (!FurtherListFileName(firstPath, list, name)) {
        return 1;
    }
    int16_t previous = HostGetResourceModule();
    HostSetResourceModule(ModuleInstance());
    int16_t result = ChooseAndCreateFile(name, document == 0 ? kSaveEdlPrompt : kSaveBrollPrompt,
                                         reference, file);
    HostSetResourceModule(previous);
    return result;
}

void DefaultEdlFileName(const char* projectName, char* name) {
    CopyNameForFile(projectName, name);
    char extension[16] = {};
    HostGetIndexedString(extension, kFileTexts, kEdlExtension);
    lstrcat(name, extension);
    AnsiUpperBuff(name, uint16_t(lstrlen(name)));
}

int16_t ChooseOutputFiles(ExportSettings* settings) {
    int16_t previous = HostGetResourceModule();
    HostSetResourceModule(ModuleInstance());

    char name[kFileNameBuffer] = {};
    DefaultEdlFileName(settings->projectName, name);
    int16_t result =
        ChooseAndCreateFile(name, kSaveEdlPrompt, &settings->mainFileSpec, &settings->mainFile);

    if (result == 0 && settings->createBroll != 0 && settings->brollSeparate != 0) {
        char extension[16] = {};
        HostGetIndexedString(extension, kFileTexts, kBrollExtension);
        lstrcat(name, extension);
        AnsiUpperBuff(name, uint16_t(lstrlen(name)));
        result = ChooseAndCreateFile(name, kSaveBrollPrompt, &settings->brollFileSpec,
                                     &settings->brollFile);
    }

    HostSetResourceModule(previous);
    return result;
}
