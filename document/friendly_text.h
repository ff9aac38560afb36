// SPDX-License-Identifier: Apache-2.0
// ex-sony document loader
// A friendly-form document's text read straight into the chunk tree, without JSON values in
// between, for the documents that read well.
#pragma once

#include <map>
#include <string>

#include "shell/host_services.h"

namespace host::documents {

/// What the text gave, when it was read.
struct FriendlyText {
    std::string name;
    bool named = false;  // the document gave its name
    int16_t frameRate = 0;
    ChunkHandle root = 0;
    std::map<std::string, std::string> modules;
};

/// Reads the text of a friendly-form document and adds its tree to the chunk tree, exactly as
/// reading it into values and building the tree from them would. Gives up (returns false and
/// leaves the chunk tree as it was) on anything that reader would refuse, and on what this one
/// does not take (a raw tree, fields in an order it cannot follow, texts with escapes or
/// characters outside ASCII in some places): such a text is read the plain way, which takes it
/// or names its fault.
bool ReadFriendlyText(const std::string& text, FriendlyText* read);

}  // namespace host::documents
