// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// Messages made safe for a terminal: names read from files may hold any bytes.
#pragma once

#include <string>
#include <string_view>

namespace cli {

/// `text` with every control character (below U+0020, U+007F and U+0080 to U+009F) and every
/// byte that is not part of well-formed UTF-8 written as "\xNN" (the byte, or for a control
/// character from U+0080 on, its code point as "\u0085"), so that a message never moves the
/// cursor, clears the screen or breaks its line.
std::string PrintableText(std::string_view text);

}  // namespace cli
