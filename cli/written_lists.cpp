// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// The files one export wrote, as the module told of them, in the order they are reported.
#include "cli/written_lists.h"

namespace cli {

namespace {

constexpr uint32_t kEdlFileNotice = 0x45444C45;      // 'EDLE'
constexpr uint32_t kListWrittenNotice = 0x45444C50;  // 'EDLP'
// Stands in for the first list's count, because SortWrittenLists reads no count from an 'EDLE'
// notice.
constexpr uint32_t kEventsPerList = 999;

}  // namespace

bool TellsOfAFile(const host::Notice& notice) {
    return notice.code == kEdlFileNotice || notice.code == kListWrittenNotice;
}

// First lists are told apart by position only, since the document field is read for 'EDLP' notices
// alone. With first lists {broll.EDL, main.EDL}, main takes index 1 and B-roll index 0; with one
// first list, only main gets it.
WrittenLists SortWrittenLists(const std::vector<host::Notice>& fileNotices) {
    std::vector<std::string> firstLists;
    WrittenLists written;
    std::vector<DocumentLists::List> further[2];
    for (const host::Notice& notice : fileNotices) {
        if (notice.code == kEdlFileNotice) {
            firstLists.push_back(notice.path);
        } else if (notice.code == kListWrittenNotice) {
            // Any document number other than 0 counts as the B-roll document.
            further[notice.document == 0 ? 0 : 1].push_back({notice.path, notice.count});
        }
    }
    // The main file is told of last; a separate B-roll file just before it.
    DocumentLists* documents[2] = {&written.main, &written.broll};
    for (int d = 0; d < 2; ++d) {
        // Counts back from the last first list: 1 for main, 2 for B-roll. The size check below
        // keeps the unsigned subtraction from wrapping when there are fewer.
        const size_t fromEnd = size_t(d) + 1;
        if (firstLists.size() >= fromEnd) {
            // A document with further lists has 999 events in its first.
            const uint32_t events = further[d].empty() ? 0 : kEventsPerList;
            documents[d]->lists.push_back({firstLists[firstLists.size() - fromEnd], events});
        }
        // Further lists must follow the first in the order they were told of, because ListSummary
        // works out event ranges from position.
        for (DocumentLists::List& list : further[d]) {
            documents[d]->lists.push_back(std::move(list));
        }
    }
    return written;
}

std::vector<std::string> WrittenPaths(const WrittenLists& written) {
    std::vector<std::string> paths;
    for (const DocumentLists* document : {&written.broll, &written.main}) {
        for (const DocumentLists::List& list : document->lists) {
            paths.push_back(list.path);
        }
    }
    return paths;
}

std::string WithThousands(uint64_t number) {
    std::string digits = std::to_string(number);
    // Works from the right, so an inserted comma never shifts the places still to be visited:
    // 1532000 becomes "1532,000" at 4, then "1,532,000" at 1. Numbers of up to three digits skip
    // the loop.
    for (auto at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return digits;
}

std::string ListSummary(const DocumentLists& document, const std::string& what) {
    // A lone list may carry the unknown count 0, which would print as the range 1-0.
    if (document.lists.size() < 2) {
        return "";
    }
    uint64_t total = 0;
    for (const DocumentLists::List& list : document.lists) {
        total += list.events;
    }
    std::string summary = WithThousands(total) + " " + what + " in " +
                          std::to_string(document.lists.size()) + " lists: ";
    // Event numbers run on from list to list: with 999 and 533 events the first range is 1-999,
    // then first becomes 1000 and the second ends at 1000 + 533 - 1 = 1532.
    uint64_t first = 1;
    for (size_t i = 0; i < document.lists.size(); ++i) {
        const DocumentLists::List& list = document.lists[i];
        summary += (i == 0 ? "" : ", ") + list.path + " events " + WithThousands(first) + "-" +
                   WithThousands(first + list.events - 1);
        first += list.events;
    }
    return summary;
}

std::vector<std::string> CompleteLists(const WrittenLists& written, const std::string& failure) {
    std::vector<std::string> complete;
    for (const std::string& path : WrittenPaths(written)) {
        // rfind from position 0 tests only the start of the message. The ": " makes the whole path
        // match, so "show" is not taken for the list in "show.EDL: reason".
        if (failure.rfind(path + ": ", 0) != 0) {
            complete.push_back(path);
        }
    }
    return complete;
}

}  // namespace cli
