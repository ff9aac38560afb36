// SPDX-License-Identifier: Apache-2.0
// ex-sony resource compiler
// Turns the module's resource sources (an .rc text and the data files it names) into C++
// that defines the module's resource table XRESOURCES.
//
//   rescomp RESOURCES.rc DATAFILE... OUTPUT.cpp
//
// A data file is named in the .rc by its file name (`4000 EPAR "epar.txt"`) and must be one
// of the DATAFILE arguments, so that the build knows every input. Data files hold
// hexadecimal bytes separated by white space; `#` starts a comment.
//
// What the .rc may hold:
//   NUMBER TYPE BEGIN data END      a custom resource (TYPE four characters, e.g. STR#)
//   NUMBER TYPE "file"              a custom resource whose content is a data file
//   NUMBER DIALOG x, y, cx, cy      a dialog template, followed by STYLE, CAPTION and FONT
//       lines and a BEGIN ... END block of controls (LTEXT, CONTROL, AUTOCHECKBOX,
//       COMBOBOX, PUSHBUTTON, DEFPUSHBUTTON)
//   STRINGTABLE BEGIN id, "text" ... END
// Custom resources are stored as a 16-bit zero followed by their content, as the host
// expects them. Data words are little-endian: a plain number is 16 bits, one ending in L
// is 32 bits, a quoted text is its bytes ("\0" adds a zero).
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Token {
    enum Kind { kWord, kNumber, kString, kComma, kBar, kEnd } kind = kEnd;
    std::string text;  // word or string bytes
    int64_t number = 0;
    bool isLong = false;  // a number written with the L suffix
    int line = 0;
};

class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw Error(path + ": cannot be read");
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// --- tokens -------------------------------------------------------------------

class Lexer {
  public:
    Lexer(std::string text, std::string name) : text_(std::move(text)), name_(std::move(name)) {}

    std::vector<Token> Tokens() {
        std::vector<Token> tokens;
        for (;;) {
            Token token = Next();
            tokens.push_back(token);
            if (token.kind == Token::kEnd) {
                return tokens;
            }
        }
    }

    [[noreturn]] void Fail(int line, const std::string& message) const {
        throw Error(name_ + ":" + std::to_string(line) + ": " + message);
    }

  private:
    char Peek(size_t ahead = 0) const {
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
    }

    void SkipSpaceAndComments() {
        for (;;) {
            char c = Peek();
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '/' && Peek(1) == '/') {
                while (pos_ < text_.size() && Peek() != '\n') {
                    ++pos_;
                }
            } else if (c == '/' && Peek(1) == '*') {
                pos_ += 2;
                while (pos_ < text_.size() && !(Peek() == '*' && Peek(1) == '/')) {
                    if (Peek() == '\n') {
                        ++line_;
                    }
                    ++pos_;
                }
                if (pos_ >= text_.size()) {
                    Fail(line_, "unterminated comment");
                }
                pos_ += 2;
            } else {
                return;
            }
        }
    }

    static bool IsWordChar(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '#';
    }

    Token Next() {
        SkipSpaceAndComments();
        Token token;
        token.line = line_;
        char c = Peek();
        if (c == '\0') {
            return token;
        }
        if (c == ',') {
            ++pos_;
            token.kind = Token::kComma;
        } else if (c == '|') {
            ++pos_;
            token.kind = Token::kBar;
        } else if (c == '"') {
            token.kind = Token::kString;
            token.text = ReadString();
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-') {
            token.kind = Token::kNumber;
            ReadNumber(token);
        } else if (IsWordChar(c)) {
            token.kind = Token::kWord;
            while (IsWordChar(Peek())) {
                token.text += Peek();
                ++pos_;
            }
        } else {
            Fail(line_, std::string("unexpected character '") + c + "'");
        }
        return token;
    }

    void ReadNumber(Token& token) {
        bool negative = false;
        if (Peek() == '-') {
            negative = true;
            ++pos_;
        }
        int base = 10;
        if (Peek() == '0' && (Peek(1) == 'x' || Peek(1) == 'X')) {
            base = 16;
            pos_ += 2;
        }
        std::string digits;
        while (std::isxdigit(static_cast<unsigned char>(Peek()))) {
            digits += Peek();
            ++pos_;
        }
        if (digits.empty()) {
            Fail(line_, "a number has no digits");
        }
        size_t used = 0;
        int64_t value = 0;
        try {
            value = std::stoll(digits, &used, base);
        } catch (const std::exception&) {
            Fail(line_, "number out of range: " + digits);
        }
        if (used != digits.size()) {
            Fail(line_, "not a number: " + digits);
        }
        token.number = negative ? -value : value;
        if (Peek() == 'L' || Peek() == 'l') {
            token.isLong = true;
            ++pos_;
        }
    }

    std::string ReadString() {
        ++pos_;  // opening quote
        std::string bytes;
        for (;;) {
            char c = Peek();
            if (c == '\0' || c == '\n') {
                Fail(line_, "unterminated text");
            }
            ++pos_;
            if (c == '"') {
                if (Peek() == '"') {  // "" stands for one quote, as in .rc files
                    bytes += '"';
                    ++pos_;
                    continue;
                }
                return bytes;
            }
            if (c != '\\') {
                bytes += c;
                continue;
            }
            char e = Peek();
            ++pos_;
            switch (e) {
                case '0':
                    bytes += '\0';
                    break;
                case 'n':
                    bytes += '\n';
                    break;
                case 'r':
                    bytes += '\r';
                    break;
                case 't':
                    bytes += '\t';
                    break;
                case '\\':
                    bytes += '\\';
                    break;
                case '"':
                    bytes += '"';
                    break;
                case 'x': {
                    std::string hex;
                    while (hex.size() < 2 && std::isxdigit(static_cast<unsigned char>(Peek()))) {
                        hex += Peek();
                        ++pos_;
                    }
                    if (hex.empty()) {
                        Fail(line_, "\\x without hexadecimal digits");
                    }
                    bytes += static_cast<char>(std::stoi(hex, nullptr, 16));
                    break;
                }
                default:
                    Fail(line_, std::string("unknown escape \\") + e);
            }
        }
    }

    std::string text_;
    std::string name_;
    size_t pos_ = 0;
    int line_ = 1;
};

// --- what the .rc describes --------------------------------------------------------

struct Resource {
    uint32_t type = 0;
    std::string typeName;
    int64_t id = 0;
    std::vector<uint8_t> content;  // without the leading zero word
};

struct DialogItem {
    int64_t id = 0;
    std::string controlClass;
    std::string text;
    int64_t x = 0, y = 0, cx = 0, cy = 0;
    std::vector<std::string> styles;
};

struct Dialog {
    int64_t id = 0;
    std::string caption;
    std::string fontName;
    int64_t pointSize = 0;
    int64_t cx = 0, cy = 0;
    std::vector<DialogItem> items;
};

struct Resources {
    std::vector<Resource> resources;
    std::map<int64_t, std::string> strings;
    std::vector<Dialog> dialogs;
};

// Control styles of the .rc and the item flags they become (0: accepted, no flag).
const std::map<std::string, std::string>& ControlStyles() {
    static const std::map<std::string, std::string> styles = {
        {"ES_AUTOHSCROLL", "DIALOG_ITEM_AUTOSCROLL"},
        {"CBS_DROPDOWNLIST", "DIALOG_ITEM_DROPDOWN"},
        {"WS_TABSTOP", ""},
    };
    return styles;
}

const std::set<std::string>& DialogStyles() {
    static const std::set<std::string> styles = {"DS_MODALFRAME", "WS_CAPTION", "WS_SYSMENU",
                                                 "WS_POPUP"};
    return styles;
}

class Parser {
  public:
    Parser(const Lexer& lexer, std::vector<Token> tokens,
           const std::map<std::string, std::string>& dataFiles)
        : lexer_(lexer), tokens_(std::move(tokens)), dataFiles_(dataFiles) {}

    Resources Parse() {
        while (Current().kind != Token::kEnd) {
            if (IsWord("STRINGTABLE")) {
                ++at_;
                ParseStringTable();
                continue;
            }
            int64_t id = ExpectNumber("a resource id");
            const Token& type = Expect(Token::kWord, "a resource type");
            if (type.text == "DIALOG") {
                ParseDialog(id);
            } else {
                ParseCustom(id, type);
            }
        }
        return std::move(result_);
    }

  private:
    const Token& Current() const { return tokens_[at_]; }
    bool IsWord(const char* word) const {
        return Current().kind == Token::kWord && Current().text == word;
    }
    [[noreturn]] void Fail(const std::string& message) const {
        lexer_.Fail(Current().line, message);
    }

    const Token& Expect(Token::Kind kind, const char* what) {
        if (Current().kind != kind) {
            Fail(std::string("expected ") + what);
        }
        return tokens_[at_++];
    }
    int64_t ExpectNumber(const char* what) { return Expect(Token::kNumber, what).number; }
    std::string ExpectString(const char* what) { return Expect(Token::kString, what).text; }
    void ExpectWord(const char* word) {
        if (!IsWord(word)) {
            Fail(std::string("expected ") + word);
        }
        ++at_;
    }
    void SkipComma() {
        if (Current().kind == Token::kComma) {
            ++at_;
        }
    }
    int64_t NumberArgument(const char* what) {
        SkipComma();
        return ExpectNumber(what);
    }
    std::vector<std::string> Flags() {
        std::vector<std::string> flags;
        flags.push_back(Expect(Token::kWord, "a style").text);
        while (Current().kind == Token::kBar) {
            ++at_;
            flags.push_back(Expect(Token::kWord, "a style").text);
        }
        return flags;
    }

    static uint32_t TypeCodeOf(const std::string& name) {
        uint32_t code = 0;
        for (char c : name) {
            code = code << 8 | static_cast<uint8_t>(c);
        }
        return code;
    }

    void ParseCustom(int64_t id, const Token& type) {
        if (type.text.size() != 4) {
            lexer_.Fail(type.line, "a resource type has four characters: " + type.text);
        }
        Resource resource;
        resource.type = TypeCodeOf(type.text);
        resource.typeName = type.text;
        resource.id = id;
        if (Current().kind == Token::kString) {
            const Token& name = Expect(Token::kString, "a file name");
            resource.content = DataFile(name.text, name.line);
        } else {
            ExpectWord("BEGIN");
            while (!IsWord("END")) {
                const Token& item = Current();
                if (item.kind == Token::kNumber) {
                    AppendWord(resource.content, item.number, item.isLong ? 4 : 2);
                } else if (item.kind == Token::kString) {
                    resource.content.insert(resource.content.end(), item.text.begin(),
                                            item.text.end());
                } else if (item.kind != Token::kComma) {
                    Fail("expected a number or a text in " + type.text);
                }
                ++at_;
            }
            ++at_;
        }
        result_.resources.push_back(std::move(resource));
    }

    void AppendWord(std::vector<uint8_t>& bytes, int64_t value, int size) {
        int64_t low = size == 2 ? -32768 : -2147483648LL;
        int64_t high = size == 2 ? 0xFFFF : 0xFFFFFFFFLL;
        if (value < low || value > high) {
            Fail("value does not fit in " + std::to_string(size * 8) + " bits");
        }
        auto bits = static_cast<uint64_t>(value);
        for (int i = 0; i < size; ++i) {
            bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        }
    }

    std::vector<uint8_t> DataFile(const std::string& name, int nameLine) {
        auto found = dataFiles_.find(name);
        if (found == dataFiles_.end()) {
            lexer_.Fail(nameLine, "data file " + name + " is not among the inputs");
        }
        std::vector<uint8_t> bytes;
        std::istringstream lines(ReadFile(found->second));
        std::string line;
        int number = 0;
        while (std::getline(lines, line)) {
            ++number;
            line = line.substr(0, line.find('#'));
            std::istringstream words(line);
            std::string word;
            while (words >> word) {
                size_t used = 0;
                unsigned long value = 0;
                try {
                    value = std::stoul(word, &used, 16);
                } catch (const std::exception&) {
                    used = 0;
                }
                if (used != word.size() || word.size() > 2 || value > 0xFF) {
                    throw Error(found->second + ":" + std::to_string(number) +
                                ": not a hexadecimal byte: " + word);
                }
                bytes.push_back(static_cast<uint8_t>(value));
            }
        }
        return bytes;
    }

    void ParseStringTable() {
        ExpectWord("BEGIN");
        while (!IsWord("END")) {
            int64_t id = ExpectNumber("a string id");
            SkipComma();
            std::string text = ExpectString("a text");
            if (!result_.strings.emplace(id, text).second) {
                Fail("string " + std::to_string(id) + " is defined twice");
            }
        }
        ++at_;
    }

    void ParseDialog(int64_t id) {
        Dialog dialog;
        dialog.id = id;
        ExpectNumber("x");
        NumberArgument("y");
        dialog.cx = NumberArgument("width");
        dialog.cy = NumberArgument("height");
        while (!IsWord("BEGIN")) {
            if (IsWord("STYLE")) {
                ++at_;
                for (const std::string& style : Flags()) {
                    if (!DialogStyles().count(style)) {
                        Fail("unknown dialog style " + style);
                    }
                }
            } else if (IsWord("CAPTION")) {
                ++at_;
                dialog.caption = ExpectString("a caption");
            } else if (IsWord("FONT")) {
                ++at_;
                dialog.pointSize = ExpectNumber("a point size");
                SkipComma();
                dialog.fontName = ExpectString("a font name");
            } else {
                Fail("expected STYLE, CAPTION, FONT or BEGIN");
            }
        }
        ++at_;
        while (!IsWord("END")) {
            dialog.items.push_back(ParseControl());
        }
        ++at_;
        result_.dialogs.push_back(std::move(dialog));
    }

    void Placement(DialogItem& item) {
        item.x = NumberArgument("x");
        item.y = NumberArgument("y");
        item.cx = NumberArgument("width");
        item.cy = NumberArgument("height");
    }

    DialogItem ParseControl() {
        const Token& keyword = Expect(Token::kWord, "a control");
        DialogItem item;
        const std::string& kind = keyword.text;
        if (kind == "CONTROL") {
            item.text = ExpectString("the control's text");
            item.id = NumberArgument("the control's id");
            SkipComma();
            item.controlClass = ExpectString("the control's class");
            SkipComma();
            item.styles = Flags();
            Placement(item);
        } else if (kind == "COMBOBOX") {
            item.controlClass = "combobox";
            item.id = ExpectNumber("the control's id");
            Placement(item);
            if (Current().kind == Token::kComma) {
                ++at_;
                item.styles = Flags();
            }
        } else {
            static const std::map<std::string, std::string> classes = {
                {"LTEXT", "static"},
                {"AUTOCHECKBOX", "checkbox"},
                {"PUSHBUTTON", "button"},
                {"DEFPUSHBUTTON", "button"},
            };
            auto found = classes.find(kind);
            if (found == classes.end()) {
                lexer_.Fail(keyword.line, "unknown control " + kind);
            }
            item.controlClass = found->second;
            item.text = ExpectString("the control's text");
            item.id = NumberArgument("the control's id");
            Placement(item);
            if (kind == "DEFPUSHBUTTON") {
                item.styles.push_back("DEFAULT");
            }
        }
        for (const std::string& style : item.styles) {
            if (style != "DEFAULT" && !ControlStyles().count(style)) {
                lexer_.Fail(keyword.line, "unknown control style " + style);
            }
        }
        return item;
    }

    const Lexer& lexer_;
    std::vector<Token> tokens_;
    const std::map<std::string, std::string>& dataFiles_;
    size_t at_ = 0;
    Resources result_;
};

// --- C++ output -----------------------------------------------------------------------

std::string Quoted(const std::string& bytes) {
    std::string out = "\"";
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", byte);
            out += escape;
        }
    }
    return out + "\"";
}

std::string ItemFlags(const DialogItem& item) {
    std::string flags;
    for (const std::string& style : item.styles) {
        std::string flag = style == "DEFAULT" ? "DIALOG_ITEM_DEFAULT" : ControlStyles().at(style);
        if (!flag.empty()) {
            flags += (flags.empty() ? "" : " | ") + flag;
        }
    }
    return flags.empty() ? "0u" : flags;
}

std::string Generate(const Resources& resources, const std::string& sources) {
    std::ostringstream out;
    out << "// Generated by rescomp from " << sources << ". Do not edit: change the sources.\n"
        << "#include <cstdint>\n\n#include \"shell/export_request.h\"\n\nnamespace {\n\n";
    for (size_t i = 0; i < resources.resources.size(); ++i) {
        const Resource& resource = resources.resources[i];
        out << "// " << resource.typeName << " " << resource.id << "\n"
            << "const uint8_t kResource" << i << "[] = {\n    0x00, 0x00,";
        for (size_t b = 0; b < resource.content.size(); ++b) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X,", resource.content[b]);
            out << ((b + 2) % 12 == 0 ? "\n    " : " ") << hex;
        }
        out << "\n};\n";
    }
    out << "\nconst ModuleResource kResources[] = {\n";
    for (size_t i = 0; i < resources.resources.size(); ++i) {
        const Resource& resource = resources.resources[i];
        char code[16];
        std::snprintf(code, sizeof code, "0x%08Xu", resource.type);
        out << "    {" << code << ", " << resource.id << ", kResource" << i << ", "
            << resource.content.size() + 2 << "},\n";
    }
    out << "};\n\nconst ModuleString kStrings[] = {\n";
    for (const auto& [id, text] : resources.strings) {
        out << "    {" << id << ", " << Quoted(text) << "},\n";
    }
    out << "};\n";
    for (const Dialog& dialog : resources.dialogs) {
        out << "\nconst ModuleDialogItem kDialog" << dialog.id << "Items[] = {\n";
        for (const DialogItem& item : dialog.items) {
            out << "    {" << item.id << ", " << Quoted(item.controlClass) << ", "
                << Quoted(item.text) << ", " << item.x << ", " << item.y << ", " << item.cx << ", "
                << item.cy << ", " << ItemFlags(item) << "},\n";
        }
        out << "};\n";
    }
    out << "\nconst ModuleDialog kDialogs[] = {\n";
    for (const Dialog& dialog : resources.dialogs) {
        out << "    {" << dialog.id << ", " << Quoted(dialog.caption) << ", "
            << Quoted(dialog.fontName) << ", " << dialog.pointSize << ", " << dialog.cx << ", "
            << dialog.cy << ", " << dialog.items.size() << ", kDialog" << dialog.id << "Items},\n";
    }
    out << "};\n\n}  // namespace\n\n"
        << "extern \"C\" const ModuleResourceTable XRESOURCES = {\n"
        << "    " << resources.resources.size() << ", kResources,\n"
        << "    " << resources.strings.size() << ", kStrings,\n"
        << "    " << resources.dialogs.size() << ", kDialogs,\n};\n";
    return out.str();
}

void CheckRanges(const Resources& resources) {
    auto fits16 = [](int64_t v) { return v >= -32768 && v <= 32767; };
    for (const Resource& resource : resources.resources) {
        if (!fits16(resource.id)) {
            throw Error("resource id out of range: " + std::to_string(resource.id));
        }
    }
    for (const auto& entry : resources.strings) {
        if (!fits16(entry.first)) {
            throw Error("string id out of range: " + std::to_string(entry.first));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: rescomp RESOURCES.rc [DATAFILE...] OUTPUT.cpp\n";
        return 2;
    }
    try {
        std::string rcPath = argv[1];
        std::string outPath = argv[argc - 1];
        std::map<std::string, std::string> dataFiles;
        std::string sources = std::filesystem::path(rcPath).filename().string();
        for (int i = 2; i < argc - 1; ++i) {
            std::string name = std::filesystem::path(argv[i]).filename().string();
            dataFiles[name] = argv[i];
            sources += " and " + name;
        }
        Lexer lexer(ReadFile(rcPath), rcPath);
        Parser parser(lexer, lexer.Tokens(), dataFiles);
        Resources resources = parser.Parse();
        CheckRanges(resources);
        std::string code = Generate(resources, sources);
        std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
        out << code;
        out.close();
        if (!out) {
            throw Error(outPath + ": cannot be written");
        }
    } catch (const std::exception& error) {
        std::cerr << "rescomp: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
