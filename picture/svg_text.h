// SPDX-License-Identifier: Apache-2.0
// ex-sony pictures
// Text and numbers as they are written into SVG and HTML.
#pragma once

#include <string>
#include <string_view>

namespace picture {

/// Appends `text` as XML character data or attribute text: &, <, >, " and ' escaped, bytes
/// outside printable ASCII shown as '?', so that the document stays well-formed whatever a
/// list's names hold.
void AppendEscaped(std::string& out, std::string_view text);

/// Appends a coordinate with at most one decimal ("12", "12.5").
void AppendNumber(std::string& out, double value);

/// Appends an integer.
void AppendInteger(std::string& out, long long value);

}  // namespace picture
