// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// The files one export wrote, as the module told of them, in the order they are reported.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"

namespace cli {

/// The lists of one document: its first list's file, then its further lists' files.
struct DocumentLists {
    struct List {
        std::string path;
        uint32_t events;  // 0 when the first list's count is not known (a one-list document)
    };
    std::vector<List> lists;
};

/// What one export wrote: 'EDLE' tells of each document's first list (the B-roll file's
/// before the main file's), 'EDLP' of each further list with its events.
struct WrittenLists {
    DocumentLists main;
    DocumentLists broll;
};

/// Whether the notice tells of a file written ('EDLE' or 'EDLP').
bool TellsOfAFile(const host::Notice& notice);

/// Sorts the file notices of one export, in the order they came, into the two documents.
WrittenLists SortWrittenLists(const std::vector<host::Notice>& fileNotices);

/// Every path written, one document's lists together: the B-roll document's first.
std::vector<std::string> WrittenPaths(const WrittenLists& written);

/// "1,532 events in 2 lists: show.EDL events 1-999, show_2.EDL events 1,000-1,532" for a
/// document written as more than one list; empty for a document of one list.
std::string ListSummary(const DocumentLists& document, const std::string& what);

/// The paths of the lists that are whole after a failed write: every one but the list whose
/// path the failure ("PATH: reason") names.
std::vector<std::string> CompleteLists(const WrittenLists& written, const std::string& failure);

/// 1532 as "1,532".
std::string WithThousands(uint64_t number);

}  // namespace cli
