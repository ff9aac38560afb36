// SPDX-License-Identifier: Apache-2.0
// ex-sony fuzzing
// The OpenTimelineIO reader on any bytes: each input imports or is refused with an
// ImportError. Anything else (a crash, a sanitizer report, another exception) is a fault.

#include <cstddef>
#include <cstdint>

#include "tests/reliability/import_fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::RunOtioImportInput(data, size);
    return 0;
}
