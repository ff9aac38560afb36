// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// What the importers' fuzz targets do with one input.
#include "tests/reliability/import_fuzz_inputs.h"

#include <optional>
#include <string>

#include "import/cmx_reader.h"
#include "import/import_error.h"
#include "import/otio_reader.h"

namespace fuzzing {

void RunCmxImportInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The first byte picks the rate and the reading, so that every combination is reached.
    const int rates[] = {24, 25, 30};
    const int pick = size > 0 ? data[0] : 0;
    cli::CmxOptions options;
    options.rate = rates[pick % 3];
    options.lenient = (pick & 0x10) != 0;
    try {
        const cli::ImportResult result = cli::ImportCmx(text, "fuzz.edl", options);
        // The document must be writable as JSON text.
        (void)result.document.dump();
    } catch (const cli::ImportError&) {
    }
}

void RunOtioImportInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Read both with the timeline's own rate and with one given.
    for (const std::optional<int> rate : {std::optional<int>(), std::optional<int>(25)}) {
        try {
            const cli::ImportResult result = cli::ImportOtio(text, "fuzz.otio", {rate});
            (void)result.document.dump();
        } catch (const cli::ImportError&) {
        }
    }
}

}  // namespace fuzzing
