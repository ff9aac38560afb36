// SPDX-License-Identifier: Apache-2.0
// ex-sony document loader
// The JSON text of a timeline document read into values, within bounds a hostile document
// cannot push past.
#pragma once

#include <cstddef>
#include <string>

#include "document/fields.h"

namespace host::documents {

/// Documents larger than this are refused before they are read. A million records take
/// about 40 MiB; a larger document could only take long to refuse in its details, since
/// the module reads at most 32,767 tracks and writes at most 999 events.
constexpr size_t kMaxDocumentBytes = size_t(64) << 20;
/// Arrays longer than this are refused while the text is read, before a value is built for
/// each element: the longest array the module can use is a track's 32,768 records.
constexpr size_t kMaxArrayElements = 65536;
/// Arrays and objects nested deeper than this are refused while the text is read. A raw
/// tree takes two levels per chunk, so this leaves room for the deepest tree the raw form
/// accepts.
constexpr size_t kMaxJsonNesting = 600;

/// "line 3, column 7" of the character at a byte offset of a text (the end for an offset
/// past it); every reader of JSON names its faults this way.
std::string LineAndColumn(const std::string& text, size_t offset);

/// Reads the JSON text of a document. Faults: a text over kMaxDocumentBytes, a syntax
/// error (placed at "line L, column C"), nesting over kMaxJsonNesting, an array over
/// kMaxArrayElements (placed at its first element too many) and a field given twice in one
/// object (placed at the field).
Json ReadJson(const std::string& text);

}  // namespace host::documents
