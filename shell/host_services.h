// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The host's service library and the platform functions, as the module calls them.
//
// Every service the module uses is declared here once, with C linkage. The host
// library (host/) defines them; the module only calls them.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// ---------------------------------------------------------------------------
// Shared value types

/// A reference to a chunk of the host's timeline: a 32-bit token, 0 for none.
typedef int32_t ChunkHandle;

/// A relocatable host block: a pointer to a master pointer.
typedef void** HostHandle;

/// An open file of the host (16-bit).
typedef int16_t HostFile;

/// A window (dialog, control or the host's main window).
typedef void* HostWindow;

#pragma pack(push, 1)
/// A time code: frame count, drop-frame flag (1 = drop-frame), rate code (1 = 30, 0 = 25, 2 = 24).
struct TimecodeValue {
    int32_t frames;
    uint8_t dropFrame;
    int8_t rateCode;
};
#pragma pack(pop)
static_assert(sizeof(TimecodeValue) == 6, "TimecodeValue is 6 bytes");

/// Request record of HostGetWipeCodeTable: the value 18300 and the 128-byte table to fill.
struct WipeCodeRequest {
    int32_t magic;
    char* table;
};

/// The host's application record; the module reads only the main window.
struct HostAppRecord {
    HostWindow mainWindow;
};

/// A dialog procedure: (dialog, message, wParam, lParam) -> 16-bit.
typedef int16_t (*HostDialogProc)(HostWindow dialog, uint16_t message, uint16_t wParam,
                                  intptr_t lParam);

// ---------------------------------------------------------------------------
// Chunk tree

ChunkHandle HostFindChunk(uint32_t id, int32_t key, int32_t index, ChunkHandle parent);
int32_t HostCountChunks(uint32_t id, ChunkHandle parent);
void HostReadChunk(ChunkHandle chunk, void* buffer, int32_t* size);
/// The 16-byte header of a chunk: id at byte 8, key at byte 12; null for no chunk.
const uint8_t* HostChunkHeader(ChunkHandle chunk);

// ---------------------------------------------------------------------------
// Memory

void* HostNewPointer(int32_t size);
void* HostNewClearedPointer(int32_t size);
void HostDisposePointer(void* block);
int32_t HostGetPointerSize(void* block);
void HostSetPointerSize(void** block, int32_t size);
int16_t HostMemoryError(void);
HostHandle HostNewHandle(int32_t size);
void HostDisposeHandle(HostHandle handle);
void* HostLockHandle(HostHandle handle);
void HostUnlockHandle(HostHandle handle);
void HostCopyBytes(const void* source, void* destination, int32_t count);
void HostFillBytes(void* destination, int32_t count, int16_t value);

// ---------------------------------------------------------------------------
// Resources and strings

int16_t HostGetResourceModule(void);
void HostSetResourceModule(int16_t module);
void HostGetIndexedString(char* destination, int16_t list, int16_t item);
HostHandle HostGetResource(uint32_t type, int16_t id);
HostHandle HostGetModuleResource(uint32_t type, int16_t id);
void HostReleaseResource(HostHandle resource);
int32_t HostLocateModule(const char* reference, int32_t a, int32_t b, int32_t c, int32_t d,
                         int32_t e);
int16_t HostOpenModuleResources(int32_t module);
void HostCloseModuleResources(int32_t module);

// ---------------------------------------------------------------------------
// Files

int16_t HostPutFileDialog(int16_t kind, const uint32_t* fileType, char* path, const char* prompt,
                          int16_t helpId);
int16_t HostCreateFile(const char* path, int32_t a, int32_t b, int16_t c);
void HostFileErrorAlert(int16_t a, int16_t message, int16_t code, int32_t b, const char* path);
int16_t HostWriteFile(HostFile file, int32_t* count, const void* buffer);
int16_t HostCloseFile(HostFile file);
/// Whether the host takes list `list` (2 and up) of a document (0 the main document, 1 the
/// B-roll document) whose events go past the 999 that one list holds: 1 = the module asks
/// for the list's file and writes it; 0 = the events past the last list are left out, as a
/// host that does not take further lists expects.
int16_t HostTakesFurtherList(int16_t document, int16_t list);

// ---------------------------------------------------------------------------
// Dialogs and alerts

HostAppRecord* HostGetAppRecord(void);
int16_t HostRunDialog(int16_t templateId, HostWindow owner, HostDialogProc proc, HostHandle data,
                      int16_t instance);
void HostInitDialog(HostWindow dialog, uint16_t message, uint16_t wParam, intptr_t lParam,
                    int16_t helpId);
void HostAttachDialogData(HostWindow dialog, HostHandle data);
HostHandle HostGetDialogData(HostWindow dialog);
void HostDetachDialogData(HostWindow dialog);
void HostDialogDestroyed(HostWindow dialog, int32_t a, int32_t b, int32_t c, int32_t d);
void HostPlaceDialog(HostWindow dialog);
/// Copies a control's text (at most 255 characters and a zero) into the buffer.
void HostGetDialogItemText(HostWindow dialog, int16_t id, char* buffer);
void HostSetDialogItemText(HostWindow dialog, int16_t id, const char* text);
int16_t HostGetDialogItemValue(HostWindow dialog, int16_t id);
void HostSetDialogItemValue(HostWindow dialog, int16_t id, int16_t value);
void HostSelectDialogItemText(HostWindow dialog, int16_t id, int16_t first, int16_t last);
/// flag 255 greys the control, 0 enables it.
void HostEnableDialogItem(HostWindow dialog, int16_t id, int16_t flag);
/// The length-prefixed form (at most 63 characters) of a zero-terminated host text.
const unsigned char* HostDerefTextHandle(const char* text);
/// Converts a length-prefixed text to zero-terminated text in place.
void HostPascalToCString(unsigned char* text);
int16_t HostAlert(int16_t a, int16_t b, int16_t list, int16_t item, int32_t c, int32_t d);

// ---------------------------------------------------------------------------
// Preferences, notices, numbers, time codes, wipe codes

int16_t HostPreferences(uint32_t owner, int16_t operation, uint32_t kind, int16_t id, void* buffer,
                        int32_t size);
int16_t HostNotify(uint32_t code, int16_t a, uint32_t code2, const char* path, int16_t b);
void HostStringToNumber(const char* text, int32_t* number);
void HostNumberToString(int32_t number, char* destination);
/// Writes the 11 characters HH:MM:SS:FF and a zero.
void HostFormatTimecode(const TimecodeValue* value, char* destination);
/// Sets all three fields: the frame count of the text, and the flag and rate code given.
void HostParseTimecode(const char* text, TimecodeValue* value, uint8_t dropFrame, int8_t rateCode);
/// Reads text leniently into value at the rate code; text that cannot be read leaves it as it was.
void HostTextToTimecode(const char* text, TimecodeValue* value, int16_t rateCode);
void HostTimecodeToText(char* text, const TimecodeValue* value);
void HostGetWipeCodeTable(uint32_t code, int16_t a, WipeCodeRequest* request);

// ---------------------------------------------------------------------------
// Platform functions (USER and KERNEL)

enum : uint16_t {
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,
    WM_CLOSE = 0x0010,
    WM_DESTROY = 0x0002,
    EN_CHANGE = 0x0300,
    CB_ADDSTRING = 0x0403,
    EM_LIMITTEXT = 0x0415,
    MB_SYSTEMMODAL_ICONSTOP = 0x1010,
    OF_READWRITE = 0x0002,
    OF_DELETE = 0x0200,
    OF_CREATE = 0x1000,
};

int16_t MessageBox(HostWindow owner, const char* text, const char* caption, uint16_t flags);
void MessageBeep(uint16_t kind);
void EndDialog(HostWindow dialog, int16_t result);
intptr_t SendDlgItemMessage(HostWindow dialog, int16_t id, uint16_t message, uint16_t wParam,
                            intptr_t lParam);
HostWindow GetLastActivePopup(HostWindow window);
uint32_t AnsiUpperBuff(char* text, uint16_t length);
int16_t lstrcmpi(const char* a, const char* b);
int16_t lstrlen(const char* text);
char* lstrcpy(char* destination, const char* source);
char* lstrcat(char* destination, const char* source);
int16_t IsDBCSLeadByte(uint8_t byte);
/// Opens, creates or deletes a file; returns a file handle, or a negative value on failure.
int16_t OpenFile(const char* path, void* reference, uint16_t style);
void UnlockSegment(int16_t segment);

}  // extern "C"

/// A chunk id: four characters whose bytes in memory spell the id ("TRKB" is 0x424B5254).
constexpr uint32_t ChunkId(const char (&id)[5]) {
    return uint32_t(uint8_t(id[0])) | uint32_t(uint8_t(id[1])) << 8 |
           uint32_t(uint8_t(id[2])) << 16 | uint32_t(uint8_t(id[3])) << 24;
}

/// A type code: four characters, the first in the most significant byte ('TEXT' is 0x54455854).
constexpr uint32_t TypeCode(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 |
           uint32_t(uint8_t(code[2])) << 8 | uint32_t(uint8_t(code[3]));
}
