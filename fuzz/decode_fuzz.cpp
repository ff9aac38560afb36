// SPDX-License-Identifier: Apache-2.0
// ex-sony fuzzing
// `ex-sony decode`: any bytes decode to text, with every odd-parity byte reported.

#include <cstddef>
#include <cstdint>

#include "tests/reliability/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::RunDecodeInput(data, size);
    return 0;
}
