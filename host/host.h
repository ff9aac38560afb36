// SPDX-License-Identifier: Apache-2.0
// ex-sony host
// The C++ side of the host services: what the program and the tests set up around an export.
//
// The module sees only the C services of shell/host_services.h. Everything here configures
// the one host context those services work on, and reads back what they did.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/host_services.h"
#include "shell/module_resources.h"

namespace host {

// --- the whole context -------------------------------------------------------

/// Drops every setting, the chunk tree, registered modules, open files and counters.
/// Live memory blocks are not freed (a test checks them before it resets).
void Reset();

/// The frame rate of the current request; time codes with an unknown rate code use it.
void SetFrameRate(int16_t framesPerSecond);

// --- memory ------------------------------------------------------------------

struct MemoryStats {
    int64_t liveBlocks = 0;   // pointers given out and not disposed
    int64_t liveHandles = 0;  // handles given out and not disposed
    int64_t liveBytes = 0;
    int64_t peakBytes = 0;  // highest liveBytes since the last ResetPeak()
    int64_t requests = 0;   // pointer and handle requests since Reset()
};
MemoryStats Memory();
void ResetPeak();
/// Refuses the nth pointer or handle request counted from now (1 = the next one); 0 = none.
void RefuseRequest(int64_t nth);
/// Refuses every pointer or handle request of more than `bytes` bytes; -1 = no limit.
void RefuseAbove(int32_t bytes);

// --- resources -----------------------------------------------------------------

/// Registers a module's resource table under the instance handle the host gave it.
void RegisterModule(int16_t instance, const ModuleResourceTable* table);
/// The registered table of an instance, or null.
const ModuleResourceTable* ModuleTable(int16_t instance);
/// The content of a resource of the current module (without its leading zero word).
std::optional<std::vector<uint8_t>> ResourceContent(int16_t instance, uint32_t type, int16_t id);
/// Effect modules the host can locate: file reference -> name (its TEXT 1000).
void SetEffectModules(std::map<std::string, std::string> modules);

// --- files ---------------------------------------------------------------------

/// Answers of the save dialog, in order: a path, or nullopt for Cancel. When none are queued
/// the proposed default name is taken as it stands.
void QueueSaveAnswer(std::optional<std::string> path);
/// An answer only for a save dialog with this prompt; dialogs with other prompts pass it by,
/// and it goes unused when none comes.
void QueueSaveAnswerFor(std::string prompt, std::string path);
/// The default names the save dialog proposed, in order.
std::vector<std::string> ProposedSaveNames();
/// What each save dialog ended with, in order: the path the module was given (an answer, a
/// person's or the proposal taken), or nullopt for Cancel.
std::vector<std::optional<std::string>> SaveDialogAnswers();
/// The first write or close failure since Reset(): path and reason; empty when none.
std::string WriteFailure();
/// The last file OpenFile could not create since Reset(): path and reason; empty when none.
std::string OpenFailure();
/// Files still open.
int OpenFileCount();
/// With `drop` set, a regular file that nothing was written to is not made when it is
/// closed, and a file of that name is left as it was; the paths given to KeepEmptyFile are
/// made even when empty. Off by default: every closed file is made.
void SetDropEmptyFiles(bool drop);
void KeepEmptyFile(const std::string& path);
/// Whether the last file closed at `path` was not made because nothing was written to it.
bool FileDropped(const std::string& path);
/// How many lists of at most 999 events the module may write for one document: 1 (the
/// default) keeps every document to one list and has the events past it reported as left
/// out; more lets the module write the rest as further lists, each in a file of its own.
void SetMostLists(int16_t lists);
int16_t MostListsTaken();

// --- dialogs, alerts, message boxes ------------------------------------------------

/// Runs a modal dialog: builds controls from the template, delivers messages to `proc`,
/// returns the value given to EndDialog.
using DialogRunner = std::function<int16_t(const ModuleDialog& dialogTemplate, HostDialogProc proc,
                                           HostHandle data)>;
void SetDialogRunner(DialogRunner runner);
/// Answers of HostAlert, in order (button numbers from 1); when none are queued, 1.
void QueueAlertAnswer(int16_t button);
struct ShownMessage {
    std::string kind;  // "alert", "message box", "file error", "beep"
    std::string text;
};
/// Everything shown to the user since Reset() (alerts, message boxes, file errors, beeps).
std::vector<ShownMessage> ShownMessages();
/// Where shown messages are printed as they happen; null = nowhere. Default: standard error.
void SetMessageSink(std::function<void(const ShownMessage&)> sink);

// --- preferences, notices, wipe codes ------------------------------------------------

/// Where the preference store lives; default $XDG_CONFIG_HOME/ex-sony or ~/.config/ex-sony.
void SetPreferencesDir(std::string dir);
std::string PreferencesDir();

struct Notice {
    uint32_t code;
    std::string path;      // 'EDLE', 'EDLP': the file written; 'EDLX': the first record time
                           // left out
    uint32_t count = 0;    // 'EDLX': the number of events left out; 'EDLP': the list's events
    int16_t document = 0;  // 'EDLX', 'EDLP': 0 the main document, 1 the B-roll document
};
/// Every HostNotify since Reset(), in order.
std::vector<Notice> Notices();
/// Called on each notice as it happens (the program prints the paths of 'EDLE').
void SetNoticeHandler(std::function<void(const Notice&)> handler);

/// The 32 wipe codes (each at most 4 characters, padded with spaces).
std::array<std::string, 32> DefaultWipeCodes();
void SetWipeCodes(const std::array<std::string, 32>& codes);
std::array<std::string, 32> WipeCodes();
/// Reads a wipe code file of 32 lines; throws std::runtime_error naming the file and line.
std::array<std::string, 32> ReadWipeCodeFile(const std::string& path);

// --- text encoding -------------------------------------------------------------

/// The host's ANSI code page (1252 by default); 932 and other double-byte pages have lead
/// bytes, which IsDBCSLeadByte reports.
void SetCodePage(int codePage);

// --- time code text --------------------------------------------------------------

/// The rate code of the time code services for 30, 25 or 24 frames a second (1, 0, 2); -1 for
/// any other rate, which they count at the current request's rate.
int8_t RateCodeOf(int framesPerSecond);

/// HH:MM:SS:FF of a frame count (drop-frame labels with `dropFrame` at 30 fps).
std::string FormatTimecode(int32_t frames, bool dropFrame, int8_t rateCode);
/// Strict reading of a time code text at a rate; nullopt when it cannot be read.
std::optional<int32_t> ParseTimecodeText(const std::string& text, bool dropFrame, int8_t rateCode);

}  // namespace host
