// SPDX-License-Identifier: Apache-2.0
// ex-sony document loader
// Typed reads of document fields; every fault names the place it was found.

#include "document/fields.h"

#include <algorithm>

#include "host/windows1252.h"

namespace host::documents {

namespace {

// Converts JSON values to checked C++ values and reports the first fault by throwing a
// DocumentFault that carries its place. The free functions each check one value. FieldReader wraps
// one object, rejects unknown names on construction and then hands its fields to those functions.
// Places are built up from the outside in by MemberPlace and ElementPlace, so a fault deep in the
// document reads as a path. Texts leave here as Windows-1252 bytes, not UTF-8.
bool IsPlainWord(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

std::string KnownList(std::initializer_list<std::string_view> known) {
    std::string list;
    for (std::string_view name : known) {
        list += list.empty() ? "" : ", ";
        list += name;
    }
    return list;
}

}  // namespace

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Throwing here, with the declaration marked noreturn, lets callers use a value right after their
// check without a return of their own.
void Fail(std::string place, std::string message) {
    throw DocumentFault{std::move(place), std::move(message)};
}

std::string MemberPlace(const std::string& place, std::string_view name) {
    if (!IsPlainWord(name)) {
        // Dumping the name as JSON adds the quotes and escapes any quote inside it, so a name with
        // dots cannot be mistaken for a path.
        return place + "[" + Json(std::string(name)).dump() + "]";
    }
    // At the document's root the place is empty, and the name then stands without a leading dot.
    return place.empty() ? std::string(name) : place + "." + std::string(name);
}

std::string ElementPlace(const std::string& place, size_t index) {
    return place + "[" + std::to_string(index) + "]";
}

std::optional<int64_t> IntegerIn(const Json& value, int64_t min, int64_t max) {
    // This test has to come first, because is_number_integer is true for unsigned values too and
    // get<int64_t> would wrap the largest ones.
    if (value.is_number_unsigned()) {
        // Non-negative numbers arrive unsigned, and may be beyond any int64_t.
        const auto unsignedNumber = value.get<uint64_t>();
        // The sign of each bound is tested before its cast: a max of -1 would become
        // 18446744073709551615 and let every number through. A min of 0 or less needs no
        // comparison, since the number is not negative.
        if (max >= 0 && unsignedNumber <= uint64_t(max) &&
            (min <= 0 || unsignedNumber >= uint64_t(min))) {
            return int64_t(unsignedNumber);
        }
    } else if (value.is_number_integer()) {
        const auto number = value.get<int64_t>();
        if (number >= min && number <= max) {
            return number;
        }
    }
    return std::nullopt;
}

int64_t ReadInteger(const Json& value, const std::string& place, int64_t min, int64_t max,
                    std::string_view why) {
    const std::optional<int64_t> number = IntegerIn(value, min, max);
    // A number written as 3.0 is a float to the parser, so it fails here as 3.5 does.
    if (!number) {
        Fail(place, "expected an integer from " + std::to_string(min) + " to " +
                        std::to_string(max) + (why.empty() ? "" : " (" + std::string(why) + ")"));
    }
    return *number;
}

std::string ReadText(const Json& value, const std::string& place) {
    if (!value.is_string()) {
        Fail(place, "expected a text");
    }
    std::string bytes;
    char32_t refused = 0;
    if (!EncodeWindows1252(value.get_ref<const std::string&>(), bytes, refused)) {
        // A refused value of 0 is taken as the character U+0000 itself, which gets its own
        // wording.
        Fail(place, refused == 0 ? "a text may not contain the character U+0000"
                                 : "the character " + CharacterName(refused) +
                                       " cannot be stored in Windows-1252");
    }
    return bytes;
}

std::string ReadLineText(const Json& value, const std::string& place) {
    std::string bytes = ReadText(value, place);
    const auto control = std::find_if(bytes.begin(), bytes.end(), [](char c) {
        // Without the cast, a byte such as 0xE9 would be negative where char is signed and would
        // count as a control character.
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    if (control != bytes.end()) {
        Fail(place, "a name may not contain the control character " +
                        CharacterName(static_cast<unsigned char>(*control)) +
                        ": it would break the list's lines");
    }
    return bytes;
}

bool ReadFlag(const Json& value, const std::string& place) {
    if (!value.is_boolean()) {
        Fail(place, "expected true or false");
    }
    return value.get<bool>();
}

const Json::array_t& ReadArray(const Json& value, const std::string& place) {
    if (!value.is_array()) {
        Fail(place, "expected an array");
    }
    return value.get_ref<const Json::array_t&>();
}

int16_t ReadFrameRate(const Json& value, const std::string& place) {
    // The 16-bit range is checked first, so the cast at the end loses nothing. A rate of 29 passes
    // this read and fails the next test, which names the accepted rates.
    const int64_t rate = ReadInteger(value, place, INT16_MIN, INT16_MAX);
    if (rate != 24 && rate != 25 && rate != 30) {
        Fail(place,
             "expected 24, 25 or 30 frames per second: the list's time codes count "
             "no other rate (" +
                 std::to_string(rate) + " was given)");
    }
    return int16_t(rate);
}

std::vector<uint8_t> ReadHex(const Json& value, const std::string& place) {
    if (!value.is_string()) {
        Fail(place, "expected a text of hex digits");
    }
    std::vector<uint8_t> bytes;
    // Holds the first digit of a pair until the second arrives; -1 means none is waiting. Spaces
    // leave it alone, so "0 A1f" gives the bytes 0x0A and 0x1F.
    int high = -1;
    for (char c : value.get_ref<const std::string&>()) {
        if (c == ' ') {
            continue;
        }
        const int digit = HexValue(c);
        if (digit < 0) {
            Fail(place, "expected hex digits and spaces only");
        }
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(uint8_t(high << 4 | digit));
            high = -1;
        }
    }
    // A digit still waiting at the end has no partner: "ABC" yields 0xAB and leaves the C.
    if (high >= 0) {
        Fail(place, "expected hex digits in pairs (an odd number was given)");
    }
    return bytes;
}

// The reader keeps a reference to the value, so the JSON must outlive it.
FieldReader::FieldReader(const Json& value, std::string place,
                         std::initializer_list<std::string_view> known)
    : value_(value), place_(std::move(place)) {
    if (!value_.is_object()) {
        Fail(place_, "expected an object");
    }
    for (const auto& [name, field] : value_.items()) {
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            Fail(PlaceOf(name), "unknown field (the fields here are " + KnownList(known) + ")");
        }
    }
}

const Json* FieldReader::Find(std::string_view name) const {
    auto found = value_.find(name);
    // A field holding JSON null counts as present, so the typed reads refuse it instead of
    // treating it as absent. The pointer refers into the document itself.
    return found == value_.end() ? nullptr : &*found;
}

const Json& FieldReader::Need(std::string_view name) const {
    const Json* field = Find(name);
    if (field == nullptr) {
        Fail(PlaceOf(name), "a required field is missing");
    }
    return *field;
}

// A field's place is spelled out only when there is a fault to name it in: records are
// many, and their fields almost always read well.
int64_t FieldReader::Integer(std::string_view name, int64_t min, int64_t max) const {
    const Json& field = Need(name);
    if (const std::optional<int64_t> number = IntegerIn(field, min, max)) {
        return *number;
    }
    // Reached only when the test above failed, so this repeats it merely to throw with the full
    // place and range.
    return ReadInteger(field, PlaceOf(name), min, max);
}

std::optional<int64_t> FieldReader::OptionalInteger(std::string_view name, int64_t min, int64_t max,
                                                    std::string_view why) const {
    const Json* field = Find(name);
    if (field == nullptr) {
        return std::nullopt;
    }
    if (const std::optional<int64_t> number = IntegerIn(*field, min, max)) {
        return number;
    }
    return ReadInteger(*field, PlaceOf(name), min, max, why);
}

std::optional<std::string> FieldReader::OptionalText(std::string_view name) const {
    const Json* field = Find(name);
    if (field == nullptr) {
        return std::nullopt;
    }
    return ReadText(*field, PlaceOf(name));
}

std::optional<std::string> FieldReader::OptionalLineText(std::string_view name) const {
    const Json* field = Find(name);
    if (field == nullptr) {
        return std::nullopt;
    }
    return ReadLineText(*field, PlaceOf(name));
}

const Json::array_t& FieldReader::OptionalArray(std::string_view name) const {
    // Shared and static, so the reference returned for an absent field stays valid after the call.
    static const Json::array_t kEmpty;
    const Json* field = Find(name);
    return field == nullptr ? kEmpty : ReadArray(*field, PlaceOf(name));
}

}  // namespace host::documents
