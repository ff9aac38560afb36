// SPDX-License-Identifier: Apache-2.0
// ex-sony fuzzing
// The timeline document loader: any text either loads or is refused with a DocumentError.

#include <cstddef>
#include <cstdint>

#include "tests/reliability/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::RunDocumentInput(data, size);
    return 0;
}
