// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The EDL's byte encoding: upper case, 7-bit, even parity; line ends, indents, leaders.
#pragma once

#include <cstdint>

#include "shell/host_services.h"

/// At most this many bytes go out in one encoded write.
constexpr int32_t kMaxEncodedWrite = 128;
/// Bytes of the raw zero leader at the start and end of each document.
constexpr int32_t kLeaderBytes = 80;
/// Spaces that begin every note line and the creator and title lines.
constexpr int32_t kIndentBytes = 10;

/// Loads the parity table (resource EPAR 4000) and locks it for WriteEdlText; false if missing.
bool LoadParityTable();
/// Unlocks and releases the parity table loaded by LoadParityTable.
void ReleaseParityTable();
/// The locked parity table's handle while a document is written; null otherwise.
HostHandle CurrentParityTable();

/// Writes `*count` bytes of `text` folded and with even parity; clamps `*count` to 128 first.
int16_t WriteEdlText(HostFile file, int32_t* count, const char* text);
/// Upper-cases `length` bytes in place and replaces every byte of 0x80 or more by "*".
void FoldEdlText(char* text, int16_t length);
/// Ten encoded spaces.
void WriteIndent(HostFile file);
/// The encoded line end: carriage return, line feed, shift-in.
void WriteLineEnd(HostFile file);
/// 80 raw zero bytes.
void WriteLeader(HostFile file);
/// One raw zero byte.
void WriteGroupEnd(HostFile file);
/// WriteEdlText of a zero-terminated text (its first 128 bytes).
void WriteEdlString(HostFile file, const char* text);
