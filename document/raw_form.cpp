// SPDX-License-Identifier: Apache-2.0
// ex-sony document loader
// The raw form of a timeline document: the chunk tree given node by node, for trees the
// friendly form cannot say.

#include "document/loader.h"
#include "document/pending_tree.h"
#include "host/windows1252.h"

namespace host::documents {

namespace {

uint32_t RawId(const Json& value, const std::string& place) {
    const std::string id = ReadText(value, place);
    if (id.size() != 4) {
        Fail(place, "expected an id of four characters");
    }
    uint32_t bits = 0;
    for (int i = 3; i >= 0; --i) {
        bits = bits << 8 | uint8_t(id[size_t(i)]);
    }
    return bits;
}

/// Refuses a control character in a payload whose text reaches the list's lines (a reel name,
/// a module reference), as the friendly form refuses it in the fields that make them; the text
/// ends at its first zero byte.
void CheckLineText(const std::string& id, const std::vector<uint8_t>& payload,
                   const std::string& place) {
    if (id != "REEL" && id != "DOSF") {
        return;
    }
    for (const uint8_t byte : payload) {
        if (byte == 0) {
            return;
        }
        if (byte < 0x20 || byte == 0x7F) {
            Fail(place, "a name may not contain the control character " + CharacterName(byte) +
                            ": it would break the list's lines");
        }
    }
}

/// Refuses a clip speed (a RATE payload's 16 bits, the missing ones zero) that the list's speed
/// column cannot show, as the friendly form refuses it in `speed`.
void CheckSpeed(const std::string& id, const std::vector<uint8_t>& payload,
                const std::string& place) {
    if (id != "RATE") {
        return;
    }
    const uint8_t low = payload.empty() ? 0 : payload[0];
    const uint8_t high = payload.size() < 2 ? 0 : payload[1];
    const auto speed = int16_t(uint16_t(low | high << 8));
    if (speed < kSlowestDocumentSpeed || speed > kFastestDocumentSpeed) {
        Fail(place, "a speed of " + std::to_string(speed) + ": expected an integer from " +
                        std::to_string(kSlowestDocumentSpeed) + " to " +
                        std::to_string(kFastestDocumentSpeed) +
                        " (a speed in percent the list's speed column can show)");
    }
}

PendingChunk RawChunk(const Json& value, const std::string& place, int depth) {
    if (depth > kMaxRawDepth) {
        Fail(place, "chunks nest deeper than " + std::to_string(kMaxRawDepth) + " levels");
    }
    const FieldReader fields(value, place, {"id", "key", "payload", "children"});
    PendingChunk chunk;
    chunk.id = RawId(fields.Need("id"), fields.PlaceOf("id"));
    chunk.key = int32_t(fields.Integer("key", INT32_MIN, INT32_MAX));
    if (const Json* payload = fields.Find("payload")) {
        chunk.payload = ReadHex(*payload, fields.PlaceOf("payload"));
        const std::string id = ReadText(fields.Need("id"), "");
        CheckLineText(id, chunk.payload, fields.PlaceOf("payload"));
        CheckSpeed(id, chunk.payload, fields.PlaceOf("payload"));
    }
    const Json::array_t& children = fields.OptionalArray("children");
    chunk.children.reserve(children.size());
    for (size_t i = 0; i < children.size(); ++i) {
        chunk.children.push_back(
            RawChunk(children[i], ElementPlace(fields.PlaceOf("children"), i), depth + 1));
    }
    return chunk;
}

}  // namespace

PendingChunk RawTree(const Json& chunk, const std::string& place) {
    return RawChunk(chunk, place, 1);
}

}  // namespace host::documents
