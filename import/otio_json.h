// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// The JSON text of an OpenTimelineIO timeline read into values as OpenTimelineIO reads it
// (the bare literals Infinity, -Infinity, Inf, -Inf and NaN are numbers), within bounds a
// hostile file cannot push past.
#pragma once

// The reader skips white space and scans texts sixteen bytes at a time where the processor
// has the instructions for it (every x86-64 and 64-bit Arm processor has).
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#elif defined(__ARM_NEON) && !defined(RAPIDJSON_NEON)
#define RAPIDJSON_NEON
#endif
#include <rapidjson/document.h>

#include <cstddef>
#include <memory>
#include <string>

namespace cli::importing {

using OtioJson = rapidjson::Value;

/// Files larger than this are refused before they are read.
constexpr size_t kMaxOtioBytes = size_t(256) << 20;
/// Arrays and objects nested deeper than this are refused while the text is read.
constexpr size_t kMaxOtioNesting = 600;

/// The values of a timeline's text. The texts of the values lie in a copy of the text the
/// document keeps.
class OtioDocument {
  public:
    const OtioJson& root() const { return root_; }

  private:
    friend OtioDocument ReadOtioJson(const std::string& text);
    std::unique_ptr<char[]> text_;
    rapidjson::Document root_;
};

/// The place of a fault found while reading: "line 3, column 7", and the explanation.
struct OtioSyntaxFault {
    std::string place;
    std::string message;
};

/// Reads the text. Throws OtioSyntaxFault for a syntax error (placed at its line and
/// column), a text that is not UTF-8, nesting over kMaxOtioNesting, a member given twice in
/// one object (placed at the member) or a text over kMaxOtioBytes.
OtioDocument ReadOtioJson(const std::string& text);

}  // namespace cli::importing
