// ex-sony fuzzing
// The CMX 3600 reader on any bytes: each input imports or is refused with an ImportError,
// in strict and in lenient reading, at each rate. Anything else (a crash, a sanitizer
// report, another exception) is a fault.

#include <cstddef>
#include <cstdint>
#include <string>

#include "import/cmx_reader.h"
#include "import/import_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
    return 0;
}
