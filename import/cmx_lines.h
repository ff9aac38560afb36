// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// The lines of a CMX 3600 list, each read on its own: event lines, speed (M2) lines, extra
// audio (AUD) lines and frame code mode (FCM) lines.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli::importing {

/// A line that cannot be read; the reader adds the file and the line number.
class CmxLineError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// How the list's time codes are read: the frame rate and the frame code mode in force.
struct CmxTimecodeMode {
    int rate = 30;  // 24, 25 or 30
    bool dropFrame = false;
};

enum class CmxEditType { Cut, Dissolve, Wipe, KeyBackground, Key, KeyOut };

/// One event line: "001  REEL  V  C  01:00:00:00 01:00:10:00 01:00:00:00 01:00:10:00".
struct CmxEventLine {
    size_t line = 0;
    std::string number;  // the event number as written
    std::string reel;
    bool black = false;  // reel "BL"
    bool picture = false;
    uint16_t audio = 0;  // channel bits (A1 1, A2 2, A3 4, A4 8)
    CmxEditType type = CmxEditType::Cut;
    int wipeNumber = 0;
    int32_t duration = 0;  // of a dissolve, wipe or key fade, in frames
    int32_t sourceIn = 0;
    int32_t sourceOut = 0;
    int32_t recordIn = 0;
    int32_t recordOut = 0;
    std::optional<int16_t> speed;  // from an M2 line
};

/// An M2 line: "M2   REEL   047.6   01:00:06:00" (reel speed in frames per second).
struct CmxSpeedLine {
    std::string reel;
    double framesPerSecond = 0;
    int32_t sourceIn = 0;
};

/// The frame count of a time code "HH:MM:SS:FF" (any of ":;.," between the fields) at the
/// mode's rate; throws CmxLineError for text that is not one or a label that does not exist.
int32_t ReadCmxTimecode(const std::string& text, const CmxTimecodeMode& mode);

/// Whether a line is an event line: it starts with the event number.
bool IsCmxEventLine(const std::string& line);

/// Reads an event line; throws CmxLineError saying which field is wrong.
CmxEventLine ReadCmxEventLine(const std::string& line, const CmxTimecodeMode& mode);

/// Reads an M2 line.
CmxSpeedLine ReadCmxSpeedLine(const std::string& line, const CmxTimecodeMode& mode);

/// The channels an AUD line adds: "AUD 3", "AUD  4", "AUD 3 4".
uint16_t ReadCmxAudioLine(const std::string& line);

/// Whether an FCM line says drop-frame ("FCM: DROP FRAME") or not ("FCM: NON-DROP FRAME").
bool ReadCmxFrameCodeMode(const std::string& line);

/// The line split into its fields at spaces and tabs.
std::vector<std::string> CmxFields(const std::string& line);

}  // namespace cli::importing
