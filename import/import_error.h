// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// The error of a list or timeline that cannot be imported: the file and the place in it.
#pragma once

#include <stdexcept>
#include <string>

namespace cli {

/// A CMX list or OpenTimelineIO timeline that does not import. `place` is "line 12" for a
/// CMX list and a path such as "tracks.children[0].children[3]" for a timeline (empty when
/// the fault is the file as a whole); what() is "FILE: PLACE: MESSAGE".
class ImportError : public std::runtime_error {
  public:
    ImportError(std::string file, std::string place, std::string message);
    const std::string& file() const { return file_; }
    const std::string& place() const { return place_; }
    const std::string& message() const { return message_; }

  private:
    std::string file_;
    std::string place_;
    std::string message_;
};

/// "line 12": how a CMX list's errors and warnings name a line.
std::string LinePlace(size_t line);

}  // namespace cli
