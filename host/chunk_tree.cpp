// SPDX-License-Identifier: Apache-2.0
// ex-sony host
// The chunk tree and its C services: tokens, child lookups by position and by key, payloads.

#include "host/chunk_tree.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <unordered_set>

namespace {

/// One chunk. The header is what HostChunkHeader exposes: bytes 0-3 the payload size,
/// 4-7 the parent's token, 8-11 the id in reading order, 12-15 the key (all little-endian).
/// Almost every payload (a record, a level point, a clip, a time code) is this short: those
/// are kept in the chunk itself, so adding one allocates nothing for its bytes.
constexpr size_t kShortPayload = 16;

struct Chunk {
    std::array<uint8_t, 16> header{};
    size_t size = 0;                                // of the payload
    std::array<uint8_t, kShortPayload> shortBytes;  // the payload when it is this short
    std::vector<uint8_t> longBytes;                 // the payload otherwise
    std::vector<ChunkHandle> children;              // all of them, whatever their ids
    bool grouped = false;                           // its children are also kept in groups by id

    const uint8_t* bytes() const {
        return size <= kShortPayload ? shortBytes.data() : longBytes.data();
    }
    void SetPayload(const uint8_t* payload, size_t count) {
        size = count;
        if (count <= kShortPayload) {
            longBytes = {};
            if (count > 0) {
                std::memcpy(shortBytes.data(), payload, count);
            }
        } else {
            longBytes.assign(payload, payload + count);
        }
    }
};

/// Children of one parent with one id, in the order they were added.
struct SiblingKey {
    ChunkHandle parent;
    uint32_t id;
    bool operator==(const SiblingKey&) const = default;
};

struct SiblingHash {
    size_t operator()(const SiblingKey& k) const {
        return std::hash<uint64_t>()(uint64_t(uint32_t(k.parent)) << 32 | k.id);
    }
};

/// The children of one parent with one id, and, once a lookup by key has needed it in a long
/// list, the first of them with each key.
struct SiblingGroup {
    std::vector<ChunkHandle> tokens;
    std::unordered_map<int32_t, ChunkHandle> firstWithKey;
    bool keysIndexed = false;
};

/// A chunk with up to this many children is searched one by one; so is a group of siblings
/// of up to this many for a key. Most chunks have a handful of children or none, so only the
/// few with long lists of children pay for groups and key indexes.
constexpr size_t kShortSiblingList = 16;

struct Tree {
    // A deque keeps every header in place while the tree grows; token t is *byToken[t - 1]
    // (a deque of chunks this size is a division to index: tokens are looked up very often).
    std::deque<Chunk> chunks;
    std::vector<Chunk*> byToken;
    std::unordered_map<SiblingKey, SiblingGroup, SiblingHash> children;
    // The groups chunks were last added to: a reader adds runs of siblings, now and then with
    // children of their own between them. The map's elements never move.
    std::array<std::pair<SiblingKey, SiblingGroup*>, 2> recent{};
    // Chunks that lookups do not return although they are counted (a damaged tree, for tests).
    std::unordered_set<ChunkHandle> hidden;
    // The children with one id of a chunk searched one by one.
    std::vector<ChunkHandle> scratch;
};

// One tree for the process, made when the library is loaded (not on first use: lookups are
// many, and each would test whether it had been made).
Tree gTree;

Tree& TheTree() {
    return gTree;
}

const Chunk* FindToken(ChunkHandle token) {
    const Tree& tree = TheTree();
    if (token <= 0 || size_t(token) > tree.byToken.size()) {
        return nullptr;
    }
    return tree.byToken[size_t(token) - 1];
}

void PutLittleEndian(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[i] = uint8_t(value >> (8 * i));
    }
}

int32_t KeyOf(const Chunk& chunk) {
    uint32_t key = 0;
    for (int i = 0; i < 4; ++i) {
        key |= uint32_t(chunk.header[12 + i]) << (8 * i);
    }
    return int32_t(key);
}

uint32_t IdOf(const Chunk& chunk) {
    uint32_t id = 0;
    for (int i = 0; i < 4; ++i) {
        id |= uint32_t(chunk.header[8 + i]) << (8 * i);
    }
    return id;
}

/// The children of `parent` with that id, in order; null when there are none. *group is set
/// to their group when the parent keeps its children grouped, else to null (and the list is
/// only good until the next lookup).
const std::vector<ChunkHandle>* Siblings(uint32_t id, ChunkHandle parent, SiblingGroup** group) {
    *group = nullptr;
    const Chunk* chunk = FindToken(parent);
    if (chunk == nullptr) {
        return nullptr;
    }
    Tree& tree = TheTree();
    if (chunk->grouped) {
        auto found = tree.children.find(SiblingKey{parent, id});
        if (found == tree.children.end()) {
            return nullptr;
        }
        *group = &found->second;
        return &found->second.tokens;
    }
    tree.scratch.clear();
    for (ChunkHandle token : chunk->children) {
        if (IdOf(*FindToken(token)) == id) {
            tree.scratch.push_back(token);
        }
    }
    return tree.scratch.empty() ? nullptr : &tree.scratch;
}

/// The group a new child with that id joins under the parent.
SiblingGroup& GroupToJoin(Tree& tree, uint32_t id, ChunkHandle parent) {
    const SiblingKey key{parent, id};
    for (auto& [recentKey, group] : tree.recent) {
        if (group != nullptr && recentKey == key) {
            return *group;
        }
    }
    SiblingGroup* group = &tree.children[key];
    tree.recent[1] = tree.recent[0];
    tree.recent[0] = {key, group};
    return *group;
}

/// The first of the siblings with that key.
ChunkHandle FirstWithKey(const std::vector<ChunkHandle>& siblings, int32_t key) {
    for (ChunkHandle token : siblings) {
        if (KeyOf(*FindToken(token)) == key) {
            return token;
        }
    }
    return 0;
}

/// The first child in the group with that key.
ChunkHandle FirstWithKey(SiblingGroup& group, int32_t key) {
    if (group.tokens.size() <= kShortSiblingList) {
        return FirstWithKey(group.tokens, key);
    }
    if (!group.keysIndexed) {
        for (ChunkHandle token : group.tokens) {
            group.firstWithKey.try_emplace(KeyOf(*FindToken(token)), token);
        }
        group.keysIndexed = true;
    }
    auto found = group.firstWithKey.find(key);
    return found == group.firstWithKey.end() ? 0 : found->second;
}

/// The index-th child with that id and key, in order (a rare form: a scan of the siblings).
ChunkHandle FindNthWithKey(const std::vector<ChunkHandle>& siblings, int32_t key, int32_t index) {
    for (ChunkHandle token : siblings) {
        if (KeyOf(*FindToken(token)) == key && index-- == 0) {
            return token;
        }
    }
    return 0;
}

}  // namespace

namespace host {

namespace {

/// A new chunk's header and place among its parent's children; its payload is left empty.
Chunk* NewChunk(ChunkHandle parent, uint32_t id, int32_t key, ChunkHandle* token) {
    Tree& tree = TheTree();
    if ((parent != 0 && FindToken(parent) == nullptr) || tree.chunks.size() >= size_t(INT32_MAX)) {
        *token = 0;
        return nullptr;
    }
    Chunk& chunk = tree.chunks.emplace_back();
    tree.byToken.push_back(&chunk);
    *token = ChunkHandle(tree.byToken.size());
    PutLittleEndian(&chunk.header[4], uint32_t(parent));
    PutLittleEndian(&chunk.header[8], id);
    PutLittleEndian(&chunk.header[12], uint32_t(key));
    if (parent != 0) {
        Chunk& parentChunk = *tree.byToken[size_t(parent) - 1];
        parentChunk.children.push_back(*token);
        if (parentChunk.grouped) {
            SiblingGroup& group = GroupToJoin(tree, id, parent);
            group.tokens.push_back(*token);
            if (group.keysIndexed) {
                group.firstWithKey.try_emplace(key, *token);
            }
        } else if (parentChunk.children.size() > kShortSiblingList) {
            for (ChunkHandle child : parentChunk.children) {
                GroupToJoin(tree, IdOf(*FindToken(child)), parent).tokens.push_back(child);
            }
            parentChunk.grouped = true;
        }
    }
    return &chunk;
}

void PutSize(Chunk& chunk) {
    PutLittleEndian(&chunk.header[0], chunk.size > UINT32_MAX ? UINT32_MAX : uint32_t(chunk.size));
}

}  // namespace

ChunkHandle AddChunk(ChunkHandle parent, uint32_t id, int32_t key, std::vector<uint8_t> payload) {
    ChunkHandle token = 0;
    Chunk* chunk = NewChunk(parent, id, key, &token);
    if (chunk != nullptr) {
        if (payload.size() > kShortPayload) {
            chunk->size = payload.size();
            chunk->longBytes = std::move(payload);
        } else {
            chunk->SetPayload(payload.data(), payload.size());
        }
        PutSize(*chunk);
    }
    return token;
}

ChunkHandle AddChunk(ChunkHandle parent, uint32_t id, int32_t key, const uint8_t* payload,
                     size_t size) {
    ChunkHandle token = 0;
    Chunk* chunk = NewChunk(parent, id, key, &token);
    if (chunk != nullptr) {
        chunk->SetPayload(payload, size);
        PutSize(*chunk);
    }
    return token;
}

void RemoveChunksFrom(ChunkHandle first) {
    Tree& tree = TheTree();
    if (first <= 0) {
        return;
    }
    // Newest first: each chunk removed is then the last child of its parent and the last of
    // its group, and its own children are gone already.
    while (tree.byToken.size() >= size_t(first)) {
        const auto token = ChunkHandle(tree.byToken.size());
        const Chunk& chunk = *tree.byToken.back();
        uint32_t parent = 0;
        for (int i = 0; i < 4; ++i) {
            parent |= uint32_t(chunk.header[4 + i]) << (8 * i);
        }
        if (parent != 0) {
            Chunk& parentChunk = *tree.byToken[parent - 1];
            parentChunk.children.pop_back();
            if (parentChunk.grouped) {
                auto group = tree.children.find(SiblingKey{ChunkHandle(parent), IdOf(chunk)});
                group->second.tokens.pop_back();
                auto keyed = group->second.firstWithKey.find(KeyOf(chunk));
                if (keyed != group->second.firstWithKey.end() && keyed->second == token) {
                    group->second.firstWithKey.erase(keyed);
                }
                if (group->second.tokens.empty()) {
                    tree.children.erase(group);
                }
            }
        }
        tree.hidden.erase(token);
        tree.byToken.pop_back();
        tree.chunks.pop_back();
    }
    tree.recent = {};
}

void ClearChunks() {
    Tree& tree = TheTree();
    tree.chunks.clear();
    tree.byToken.clear();
    tree.children.clear();
    tree.recent = {};
    tree.hidden.clear();
}

int64_t ChunkCount() {
    return int64_t(TheTree().byToken.size());
}

const std::vector<ChunkHandle>& ChildrenOf(ChunkHandle parent) {
    static const std::vector<ChunkHandle> kNone;
    const Chunk* found = FindToken(parent);
    return found == nullptr ? kNone : found->children;
}

std::vector<uint8_t> ChunkPayload(ChunkHandle chunk) {
    const Chunk* found = FindToken(chunk);
    return found == nullptr ? std::vector<uint8_t>{}
                            : std::vector<uint8_t>(found->bytes(), found->bytes() + found->size);
}

std::span<const uint8_t> ChunkBytes(ChunkHandle chunk) {
    const Chunk* found = FindToken(chunk);
    return found == nullptr ? std::span<const uint8_t>{}
                            : std::span<const uint8_t>(found->bytes(), found->size);
}

void SetChunkPayload(ChunkHandle chunk, std::vector<uint8_t> payload) {
    Tree& tree = TheTree();
    if (FindToken(chunk) == nullptr) {
        return;
    }
    Chunk& found = *tree.byToken[size_t(chunk) - 1];
    found.SetPayload(payload.data(), payload.size());
    PutSize(found);
}

void HideChunk(ChunkHandle chunk) {
    TheTree().hidden.insert(chunk);
}

namespace {

ChunkHandle FindChild(uint32_t id, int32_t key, int32_t index, ChunkHandle parent) {
    const Chunk* chunk = FindToken(parent);
    if (chunk != nullptr && !chunk->grouped && index >= -1) {
        // A short list of children is searched in place: the index-th child with that id
        // (and that key, unless any key will do); index -1 asks for the first.
        int32_t wanted = index == -1 ? 0 : index;
        for (ChunkHandle token : chunk->children) {
            const Chunk& child = *FindToken(token);
            if (IdOf(child) == id && (key == -1 || KeyOf(child) == key) && wanted-- == 0) {
                return token;
            }
        }
        return 0;
    }
    SiblingGroup* group = nullptr;
    const std::vector<ChunkHandle>* siblings = Siblings(id, parent, &group);
    if (siblings == nullptr || index < -1) {
        return 0;
    }
    if (key == -1) {
        // Any key: the index-th child with that id; index -1 asks for the first.
        const size_t position = index == -1 ? 0 : size_t(index);
        return position < siblings->size() ? (*siblings)[position] : 0;
    }
    if (index == -1) {
        return group != nullptr ? FirstWithKey(*group, key) : FirstWithKey(*siblings, key);
    }
    return FindNthWithKey(*siblings, key, index);
}

}  // namespace

}  // namespace host

extern "C" {

ChunkHandle HostFindChunk(uint32_t id, int32_t key, int32_t index, ChunkHandle parent) {
    const ChunkHandle found = host::FindChild(id, key, index, parent);
    return TheTree().hidden.count(found) != 0 ? 0 : found;
}

int32_t HostCountChunks(uint32_t id, ChunkHandle parent) {
    if (const Chunk* chunk = FindToken(parent); chunk != nullptr && !chunk->grouped) {
        return int32_t(
            std::count_if(chunk->children.begin(), chunk->children.end(),
                          [id](ChunkHandle child) { return IdOf(*FindToken(child)) == id; }));
    }
    SiblingGroup* group = nullptr;
    const std::vector<ChunkHandle>* siblings = Siblings(id, parent, &group);
    return siblings == nullptr ? 0 : int32_t(siblings->size());
}

void HostReadChunk(ChunkHandle chunk, void* buffer, int32_t* size) {
    if (size == nullptr) {
        return;
    }
    const Chunk* found = FindToken(chunk);
    if (found == nullptr || buffer == nullptr || *size <= 0) {
        *size = 0;
        return;
    }
    const size_t count = std::min(size_t(*size), found->size);
    if (count > 0) {
        std::memcpy(buffer, found->bytes(), count);
    }
    *size = int32_t(count);
}

const uint8_t* HostChunkHeader(ChunkHandle chunk) {
    const Chunk* found = FindToken(chunk);
    return found == nullptr ? nullptr : found->header.data();
}

}  // extern "C"
