// SPDX-License-Identifier: Apache-2.0
// ex-sony document loader
// Loading a timeline document: its JSON read within bounds, its form chosen, its tree built
// whole and only then added to the host's chunk tree.

#include "document/loader.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "document/bounded_json.h"
#include "document/pending_tree.h"
#include "host/chunk_tree.h"
#include "host/host.h"
#include "host/windows1252.h"

namespace host {

namespace {

using documents::DocumentFault;
using documents::FieldReader;
using documents::Json;
using documents::PendingChunk;

std::string Describe(const std::string& document, const std::string& place,
                     const std::string& message) {
    return document + ": " + (place.empty() ? "" : place + ": ") + message;
}

/// The project name when the document gives none: its file name without the extension.
std::string NameFromFile(const std::string& documentName) {
    const std::string stem = std::filesystem::path(documentName).stem().string();
    std::string bytes;
    char32_t refused = 0;
    if (!EncodeWindows1252(stem, bytes, refused)) {
        documents::Fail("name", "the document's file name has the character " +
                                    CharacterName(refused) +
                                    ", which Windows-1252 cannot store; give the document a name");
    }
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            documents::Fail("name", "the document's file name has the control character " +
                                        CharacterName(static_cast<unsigned char>(c)) +
                                        ", which would break the list's lines; give the "
                                        "document a name");
        }
    }
    return bytes;
}

std::map<std::string, std::string> Modules(const FieldReader& document) {
    std::map<std::string, std::string> modules;
    const Json* table = document.Find("modules");
    if (table == nullptr) {
        return modules;
    }
    if (!table->is_object()) {
        documents::Fail("modules", "expected an object of module references and their names");
    }
    for (const auto& [reference, name] : table->items()) {
        const std::string place = documents::MemberPlace("modules", reference);
        modules[documents::ReadLineText(Json(reference), place)] =
            documents::ReadLineText(name, place);
    }
    return modules;
}

/// Adds a pending chunk and everything under it to the chunk tree; the tree's depth is
/// bounded by the readers, so the recursion is too.
ChunkHandle Commit(PendingChunk& chunk, ChunkHandle parent) {
    const ChunkHandle token = AddChunk(parent, chunk.id, chunk.key, std::move(chunk.payload));
    if (token == 0) {
        documents::Fail("", "the chunk tree cannot hold any more chunks");
    }
    for (PendingChunk& child : chunk.children) {
        Commit(child, token);
    }
    return token;
}

}  // namespace

DocumentError::DocumentError(std::string document, std::string place, std::string message)
    : std::runtime_error(Describe(document, place, message)),
      document_(std::move(document)),
      place_(std::move(place)) {}

namespace {

bool gWholeValues = false;

/// A document read but not yet in the chunk tree.
struct ReadDocument {
    Document document;
    PendingChunk tree;
};

/// Reads the document; with `streamed`, its tracks' records are made into chunks as the text
/// is read, and any fault only means it must be read again without.
ReadDocument Read(const std::string& text, const std::string& documentName,
                  std::map<size_t, documents::StreamedRecords>* streamed) {
    const Json json = documents::ReadJson(text, streamed);
    const bool raw = json.is_object() && json.contains("root");
    if (raw && streamed != nullptr && !streamed->empty()) {
        documents::Fail("", "records read as the text was read in a raw document");
    }
    const FieldReader fields =
        raw ? FieldReader(json, "", {"name", "frameRate", "root", "modules"})
            : FieldReader(json, "",
                          {"name", "frameRate", "end", "files", "modules", "clips", "tracks"});
    ReadDocument read;
    Document& document = read.document;
    document.name = fields.OptionalLineText("name").value_or("");
    if (fields.Find("name") == nullptr) {
        document.name = NameFromFile(documentName);
    }
    document.frameRate = documents::ReadFrameRate(fields.Need("frameRate"), "frameRate");
    // Time code texts are read at the document's rate, which becomes the request's.
    SetFrameRate(document.frameRate);
    document.modules = Modules(fields);
    read.tree = raw ? documents::RawTree(fields.Need("root"), "root")
                    : documents::FriendlyTree(fields, document.frameRate, streamed);
    return read;
}

}  // namespace

void ReadDocumentsThePlainWay(bool plain) {
    gWholeValues = plain;
}

Document ParseDocument(const std::string& text, const std::string& documentName) {
    try {
        if (!gWholeValues) {
            // Most documents read well: their records are taken as the text is read, without
            // a value for each. A document with a fault is read again the plain way, which
            // finds the same fault in the same order as always and names its place.
            std::optional<ReadDocument> read;
            try {
                std::map<size_t, documents::StreamedRecords> streamed;
                read = Read(text, documentName, &streamed);
            } catch (const DocumentFault&) {
                read.reset();
            }
            if (read) {
                read->document.root = Commit(read->tree, 0);
                return std::move(read->document);
            }
        }
        ReadDocument read = Read(text, documentName, nullptr);
        read.document.root = Commit(read.tree, 0);
        return std::move(read.document);
    } catch (const DocumentFault& fault) {
        throw DocumentError(documentName, fault.place, fault.message);
    }
}

Document LoadDocument(const std::string& path) {
    return ParseDocument(ReadDocumentFile(path), path);
}

std::string ReadDocumentFile(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        throw DocumentError(path, "", "is a folder, not a document");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw DocumentError(path, "", std::string("cannot be opened: ") + std::strerror(errno));
    }
    // Read in pieces, so that an endless or huge file is refused once it passes the limit.
    std::string text;
    char piece[1 << 16];
    while (in.read(piece, sizeof piece) || in.gcount() > 0) {
        text.append(piece, size_t(in.gcount()));
        if (text.size() > documents::kMaxDocumentBytes) {
            throw DocumentError(path, "",
                                "the document is larger than " +
                                    std::to_string(documents::kMaxDocumentBytes >> 20) + " MiB");
        }
    }
    if (in.bad()) {
        throw DocumentError(path, "", "cannot be read");
    }
    return text;
}

}  // namespace host
