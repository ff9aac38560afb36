// ex-sony program
// Texts of an imported list or timeline made fit for a timeline document and a Sony list.
#include "cli/import/document_text.h"

#include "host/windows1252.h"

namespace cli::importing {

namespace {

/// The length of the UTF-8 sequence that starts with `lead` (1 for a byte that starts none).
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    if (lead >= 0xE0) {
        return lead <= 0xEF ? 3 : 1;
    }
    return lead >= 0xC2 && lead <= 0xDF ? 2 : 1;
}

}  // namespace

std::string ReelName(const std::string& reel) {
    std::string name;
    for (char c : reel) {
        const auto byte = static_cast<unsigned char>(c);
        name += byte <= 0x20 || byte >= 0x7F ? '_' : c;
        if (name.size() == kLongestReelName) {
            break;
        }
    }
    return name;
}

std::string DocumentText(const std::string& text) {
    std::string result;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = std::min(SequenceLength(lead), text.size() - i);
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                length = 1;  // a malformed sequence: only its first byte is replaced
            }
        }
        const std::string character = text.substr(i, length);
        std::string bytes;
        char32_t refused = 0;
        const bool control = lead < 0x20 || lead == 0x7F;
        result += !control && host::EncodeWindows1252(character, bytes, refused) ? character : "?";
        i += length;
    }
    return result;
}

std::string Trimmed(const std::string& text) {
    const char* const kBlank = " \t\r\n";
    const size_t first = text.find_first_not_of(kBlank);
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

}  // namespace cli::importing
