// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// What the importers' fuzz targets do with one input, shared with the test that replays the
// inputs kept for them (tests/data/fuzz/import_cmx, tests/data/fuzz/import_otio).
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzzing {

/// The CMX 3600 reader on the bytes, at the rate and in the reading the first byte picks:
/// the input imports (and its document can be written as JSON text) or is refused with an
/// ImportError. Anything else escapes or aborts.
void RunCmxImportInput(const uint8_t* data, size_t size);

/// The OpenTimelineIO reader on the bytes, at the timeline's own rate and at 25: as above.
void RunOtioImportInput(const uint8_t* data, size_t size);

}  // namespace fuzzing
