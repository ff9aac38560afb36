// SPDX-License-Identifier: Apache-2.0
// ex-sony document loader
// Timeline documents (JSON, friendly and raw form) loaded into the chunk tree.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

#include "shell/host_services.h"

namespace host {

/// A document that does not load: names the document and the place in it.
class DocumentError : public std::runtime_error {
  public:
    DocumentError(std::string document, std::string place, std::string message);
    const std::string& document() const { return document_; }
    const std::string& place() const { return place_; }

  private:
    std::string document_;
    std::string place_;
};

/// The speeds in percent a document may give a clip: the ones the list's speed column can
/// show as they are (four places after "DM", and at most 300).
constexpr int16_t kSlowestDocumentSpeed = -999;
constexpr int16_t kFastestDocumentSpeed = 300;

struct Document {
    std::string name;  // the request's project name
    int16_t frameRate = 0;
    ChunkHandle root = 0;
    std::map<std::string, std::string> modules;  // effect module reference -> its name
};

/// Reads a document file and builds its tree in the host's chunk tree.
Document LoadDocument(const std::string& path);
/// The whole of a file, read once and in pieces (a pipe or /dev/stdin as well as a file), and
/// refused as soon as it passes the 64 MiB a document may have, so an endless input is an
/// error. Throws DocumentError naming the file.
std::string ReadDocumentFile(const std::string& path);
/// The same from text; `documentName` names it in errors and gives the default name.
Document ParseDocument(const std::string& text, const std::string& documentName);

/// Test switch: with it set, every document is read whole into values before its records are
/// made into chunks, as a document with a fault always is. Off by default.
void ReadDocumentsThePlainWay(bool plain);
/// How many documents have been read straight into the chunk tree, without values (for
/// tests: the documents that read well are expected to be).
int64_t DocumentsReadStraight();

}  // namespace host
