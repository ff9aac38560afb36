// ex-sony fuzzing
// The OpenTimelineIO reader on any bytes: each input imports or is refused with an
// ImportError. Anything else (a crash, a sanitizer report, another exception) is a fault.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "import/import_error.h"
#include "import/otio_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Read both with the timeline's own rate and with one given.
    for (const std::optional<int> rate : {std::optional<int>(), std::optional<int>(25)}) {
        try {
            const cli::ImportResult result = cli::ImportOtio(text, "fuzz.otio", {rate});
            (void)result.document.dump();
        } catch (const cli::ImportError&) {
        }
    }
    return 0;
}
