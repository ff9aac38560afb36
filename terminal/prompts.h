// SPDX-License-Identifier: Apache-2.0
// ex-sony terminal dialog
// The host's other windows on the terminal: an alert, the save dialog, the wipe code table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "terminal/terminal_io.h"

namespace host::terminal {

/// An alert with the buttons OK (1) and Cancel (2) over what the terminal shows; Tab and the
/// arrows move between them, Enter or Space presses one, Escape presses Cancel. `text` is in
/// the host's code page. Returns the button pressed.
int16_t RunTerminalAlert(TerminalIo& io, const std::string& text);

/// The save dialog as a prompt: `prompt` ("Save EDL as:") over a field holding the proposed
/// path, all of it selected, and the folder a relative path is saved in. Enter takes the
/// path (an empty one is refused with a beep), Escape cancels (nullopt). `prompt` and
/// `proposed` are in the host's code page; the path comes back in UTF-8, as file names are
/// given on the command line, at most 259 bytes.
std::optional<std::string> RunTerminalSavePrompt(TerminalIo& io, const std::string& prompt,
                                                 const std::string& proposed,
                                                 const std::string& folder);

/// The wipe code table in a window of its own, each entry under its name (Dissolve, Cut,
/// Wipe 0 to Wipe 29), until Enter, Space or Escape.
void ShowTerminalWipeCodes(TerminalIo& io, const std::array<std::string, 32>& codes);

}  // namespace host::terminal
