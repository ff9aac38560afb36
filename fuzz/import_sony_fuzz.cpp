// SPDX-License-Identifier: Apache-2.0
// ex-sony fuzzing
// The Sony list reader on any bytes: each input imports or is refused with an ImportError, at
// each rate and in strict and lenient reading; a list that reads shows no difference from
// itself. Anything else (a crash, a sanitizer report, another exception) is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "import/import_error.h"
#include "import/sony_compare.h"
#include "import/sony_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The first byte picks the rate and the reading, so that every combination is reached.
    const int pick = size > 0 ? data[0] : 0;
    cli::SonyImportOptions options;
    const int rates[] = {0, 24, 25, 30};
    if (rates[pick % 4] != 0) {
        options.read.rate = rates[pick % 4];
    }
    options.lenient = (pick & 0x10) != 0;
    try {
        const cli::ImportResult result = cli::ImportSony(bytes, "fuzz.EDL", options);
        (void)result.document.dump();
    } catch (const cli::ImportError&) {
    }
    try {
        std::vector<std::string> warnings;
        const cli::importing::SonyList list =
            cli::importing::ReadSonyList(bytes, "fuzz.EDL", options.read, warnings);
        if (!cli::importing::CompareSonyLists(list, list).empty()) {
            std::abort();  // a list always shows what it shows
        }
    } catch (const cli::ImportError&) {
    }
    return 0;
}
