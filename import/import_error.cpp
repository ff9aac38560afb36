// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// The error of a list or timeline that cannot be imported: the file and the place in it.
#include "import/import_error.h"

namespace cli {

namespace {

std::string Text(const std::string& file, const std::string& place, const std::string& message) {
    std::string text = file;
    if (!place.empty()) {
        text += (text.empty() ? "" : ": ") + place;
    }
    return text + (text.empty() ? "" : ": ") + message;
}

}  // namespace

ImportError::ImportError(std::string file, std::string place, std::string message)
    : std::runtime_error(Text(file, place, message)),
      file_(std::move(file)),
      place_(std::move(place)),
      message_(std::move(message)) {}

std::string LinePlace(size_t line) {
    return "line " + std::to_string(line);
}

}  // namespace cli
