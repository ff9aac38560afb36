// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// The text of an input file as the readers take it: UTF-8, a UTF-16 file converted first.
#pragma once

#include <string>

namespace cli {

/// `bytes` as UTF-8 text: a file that starts with a UTF-16 byte order mark (FF FE little-end
/// first, FE FF big-end first) is converted, its mark dropped; anything else is returned as it
/// is. Throws ImportError naming `file` and the byte offset for UTF-16 that cannot be read (an
/// odd number of bytes, a surrogate without its pair).
std::string InputText(std::string bytes, const std::string& file);

}  // namespace cli
