// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// A file written whole or not at all: the text goes to a temporary file beside the target,
// which is renamed over the target only once every byte is written and flushed.
#pragma once

#include <string>

namespace cli {

/// Writes `text` to `path`, replacing the file there. Returns an empty string when written,
/// else what went wrong (the temporary file is removed and the target left as it was).
std::string WriteReplacing(const std::string& path, const std::string& text);

}  // namespace cli
