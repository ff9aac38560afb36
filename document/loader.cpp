// SPDX-License-Identifier: Apache-2.0
// ex-sony document loader
// Loading a timeline document: read straight into the host's chunk tree when it reads well;
// otherwise its JSON read within bounds, its form chosen, its tree built whole and only then
// added to the chunk tree, which names any fault.

#include "document/loader.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "document/bounded_json.h"
#include "document/friendly_text.h"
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
int64_t gReadStraight = 0;

/// A document read but not yet in the chunk tree.
struct ReadDocument {
    Document document;
    PendingChunk tree;
};

/// Reads the document into values and builds its tree from them.
ReadDocument Read(const std::string& text, const std::string& documentName) {
    const Json json = documents::ReadJson(text);
    const bool raw = json.is_object() && json.contains("root");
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
                    : documents::FriendlyTree(fields, document.frameRate);
    return read;
}

/// A document read straight into the chunk tree, or nothing (and the tree as it was) when
/// it must be read the plain way.
std::optional<Document> ReadDirectly(const std::string& text, const std::string& documentName) {
    documents::FriendlyText read;
    if (!documents::ReadFriendlyText(text, &read)) {
        return std::nullopt;
    }
    Document document;
    try {
        document.name = read.named ? std::move(read.name) : NameFromFile(documentName);
    } catch (const DocumentFault&) {
        RemoveChunksFrom(read.root);
        return std::nullopt;
    }
    document.frameRate = read.frameRate;
    document.root = read.root;
    document.modules = std::move(read.modules);
    SetFrameRate(document.frameRate);
    ++gReadStraight;
    return document;
}

}  // namespace

void ReadDocumentsThePlainWay(bool plain) {
    gWholeValues = plain;
}

int64_t DocumentsReadStraight() {
    return gReadStraight;
}

Document ParseDocument(const std::string& text, const std::string& documentName) {
    try {
        // Most documents read well, and are read straight into the chunk tree. Any other is
        // read whole into values first, which finds its fault and names its place.
        if (!gWholeValues) {
            if (std::optional<Document> document = ReadDirectly(text, documentName)) {
                return std::move(*document);
            }
        }
        ReadDocument read = Read(text, documentName);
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
