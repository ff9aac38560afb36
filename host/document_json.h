// ex-sony host
// The JSON text of a timeline document read into values, within bounds a hostile document
// cannot push past.
#pragma once

#include <cstddef>
#include <string>

#include "host/document_fields.h"

namespace host::documents {

/// Documents larger than this are refused before they are read.
constexpr size_t kMaxDocumentBytes = size_t(256) << 20;
/// Arrays and objects nested deeper than this are refused while the text is read. A raw
/// tree takes two levels per chunk, so this leaves room for the deepest tree the raw form
/// accepts.
constexpr size_t kMaxJsonNesting = 600;

/// Reads the JSON text of a document. Faults: a text over kMaxDocumentBytes, a syntax
/// error (placed at "line L, column C"), nesting over kMaxJsonNesting and a field given
/// twice in one object (placed at the field).
Json ReadJson(const std::string& text);

}  // namespace host::documents
