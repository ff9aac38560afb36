// SPDX-License-Identifier: Apache-2.0
// ex-sony fuzzing
// A whole export of a fuzzed chunk tree with fuzzed dialog answers and a fuzzed refusal of
// one memory request: no crash, no sanitizer report, every host block given back, every
// file closed and every chain of the store sound (see fuzzing::ExportInput for the format).

#include <cstddef>
#include <cstdint>

#include "tests/reliability/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::RunExportInput(data, size);
    return 0;
}
