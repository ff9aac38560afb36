// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// `ex-sony module`: what the host reads of the module to list and offer it.
#include "cli/module_command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "host/host.h"

namespace cli {

namespace {

// The five resources the command reads all carry this number and differ only in type.
constexpr int16_t kModuleInfoId = 1000;

// A missing resource ends the command through the UsageError that RunModuleCommand catches. An
// empty one is returned as it is.
std::vector<uint8_t> Content(const ModuleEntry& module, const char (&type)[5]) {
    auto content = host::ResourceContent(module.instance, TypeCode(type), kModuleInfoId);
    if (!content) {
        throw UsageError(std::string("ex-sony: the module has no ") + type + " resource");
    }
    return *content;
}

// Lowest byte first: 2C 01 gives 300. Bytes past the end of the content count as zero, so a short
// resource gives a smaller value instead of a read out of bounds. `bytes` must not exceed 4, the
// width of the result.
uint32_t Word(const std::vector<uint8_t>& content, size_t offset, size_t bytes) {
    uint32_t value = 0;
    for (size_t i = 0; i < bytes && offset + i < content.size(); ++i) {
        value |= uint32_t(content[offset + i]) << (8 * i);
    }
    return value;
}

// Takes the highest byte first, the reverse of Word's order: content 50 4D 58 45 is read as
// 0x45584D50 and shown as "EXMP".
std::string FourCharacters(uint32_t code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        text += char((code >> shift) & 0xFF);
    }
    return text;
}

// The character after an ampersand is copied without being examined: "&Export" gives "Export" and
// "A && B" gives "A & B". An ampersand at the very end is kept.
std::string WithoutAccessKey(const std::string& name) {
    std::string plain;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '&' && i + 1 < name.size()) {
            ++i;  // "&&" stands for one ampersand
        }
        plain += name[i];
    }
    return plain;
}

}  // namespace

int RunModuleCommand(const ModuleEntry& module, std::ostream& out, std::ostream& err) {
    try {
        std::vector<uint8_t> type = Content(module, "TYPE");
        std::vector<uint8_t> text = Content(module, "TEXT");
        std::string name(text.begin(), text.end());
        // The name ends at its first zero byte; without one, find gives npos and the whole text
        // stays.
        name = name.substr(0, name.find('\0'));
        std::vector<uint8_t> help = Content(module, "XHLP");
        char flags[16];
        std::snprintf(flags, sizeof flags, "0x%04X", unsigned(Word(Content(module, "FLAG"), 0, 2)));

        out << "type:    " << FourCharacters(Word(type, 0, 4)) << "\n"
            << "command: " << WithoutAccessKey(name) << "\n"
            << "menu:    " << name << "\n"
            << "flags:   " << flags << "\n"
            << "help:    " << Word(help, 0, 2) << " " << Word(help, 2, 2) << "\n"
            << "version: " << Word(Content(module, "EXVS"), 0, 2) << "\n";
        return kExitWritten;
    } catch (const UsageError& error) {
        err << error.what() << "\n";
        return kExitUsage;
    }
}

}  // namespace cli
