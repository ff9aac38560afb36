// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Timeline documents for tests: loading one from text, finding fixture files, and the
// chunk tree written out as text lines to compare.
#pragma once

#include <string>
#include <vector>

#include "document/loader.h"

/// Loads a document from JSON text into the host's chunk tree; errors name it "test.json".
host::Document LoadTestDocument(const std::string& json);

/// The path of a file under tests/data/ of the source tree.
std::string DataPath(const std::string& relative);

/// A chunk and everything under it, one line per chunk, indented two spaces per level:
/// id, key and the payload in hex ("TREC 0 | 01 00 00 00 00 00 96 00 00 00").
std::vector<std::string> TreeLines(ChunkHandle chunk);
