// SPDX-License-Identifier: Apache-2.0
// ex-sony host
// How a person answers the host's alerts and save dialogs, instead of the program's queues.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/host.h"

namespace host {

/// Shows an alert's text (in the host's code page) and returns the button pressed, from 1.
using AlertPrompt = std::function<int16_t(const std::string& text)>;
/// Answers HostAlert when no answer is queued (QueueAlertAnswer goes first); null = button 1.
void SetAlertPrompt(AlertPrompt prompt);

/// Shows the save dialog's prompt and proposed path (both in the host's code page) and
/// returns the path chosen, or nullopt for Cancel.
using SavePrompt =
    std::function<std::optional<std::string>(const std::string& prompt, const std::string& path)>;
/// Answers HostPutFileDialog when no answer is queued (QueueSaveAnswer goes first); null = the
/// proposal is taken as it stands.
void SetSavePrompt(SavePrompt prompt);

/// The sink shown messages go to now (SetMessageSink), so that it can be put back.
std::function<void(const ShownMessage&)> CurrentMessageSink();

}  // namespace host
