// SPDX-License-Identifier: Apache-2.0
// ex-sony document loader
// Reading the fields of a timeline document: typed values, ranges and the place of each.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::documents {

using Json = nlohmann::json;

/// A fault of a document at a place ("tracks[2].records[5].out"); the loader adds the
/// document's name when it turns it into a DocumentError.
struct DocumentFault {
    std::string place;
    std::string message;
};

[[noreturn]] void Fail(std::string place, std::string message);

/// The place of a field of an object at `place`: "tracks" or "tracks[0].key", and
/// `modules["XFADE.FX"]` for a name that is not a plain word.
std::string MemberPlace(const std::string& place, std::string_view name);
/// The place of an element of an array at `place`: "tracks[2]".
std::string ElementPlace(const std::string& place, size_t index);

/// The value when it is an integer from min to max; nothing (and no fault) otherwise.
std::optional<int64_t> IntegerIn(const Json& value, int64_t min, int64_t max);

/// An integer from `min` to `max`; anything else (a fraction, a text, a number out of
/// range) is a fault naming the range, and `why` when it is given.
int64_t ReadInteger(const Json& value, const std::string& place, int64_t min, int64_t max,
                    std::string_view why = {});
/// A text, as the Windows-1252 bytes the tree stores.
std::string ReadText(const Json& value, const std::string& place);
/// A text that reaches the list's lines (a name, a reel, a module's name or reference): as
/// ReadText, and a control character (below U+0020, or U+007F) is a fault, since it would
/// break or forge a line of the list.
std::string ReadLineText(const Json& value, const std::string& place);
bool ReadFlag(const Json& value, const std::string& place);
const Json::array_t& ReadArray(const Json& value, const std::string& place);
/// The frames per second of a document: 24, 25 or 30, the rates the list's time codes count
/// (at any other rate they would run backwards).
int16_t ReadFrameRate(const Json& value, const std::string& place);
/// Hex digits in pairs, spaces allowed anywhere: the bytes they spell.
std::vector<uint8_t> ReadHex(const Json& value, const std::string& place);
/// The value of a hex digit of either case; -1 for any other character.
int HexValue(char c);

/// An object of the document whose fields are read by name. Construction checks that it is
/// an object and that every field in it is one of `known` (an unknown field is usually a
/// typo, so it is a fault rather than ignored).
class FieldReader {
  public:
    FieldReader(const Json& value, std::string place,
                std::initializer_list<std::string_view> known);

    const std::string& place() const { return place_; }
    std::string PlaceOf(std::string_view name) const { return MemberPlace(place_, name); }
    /// The field, or null when the object does not have it.
    const Json* Find(std::string_view name) const;
    /// The field; a fault when the object does not have it.
    const Json& Need(std::string_view name) const;

    int64_t Integer(std::string_view name, int64_t min, int64_t max) const;
    std::optional<int64_t> OptionalInteger(std::string_view name, int64_t min, int64_t max,
                                           std::string_view why = {}) const;
    std::optional<std::string> OptionalText(std::string_view name) const;
    /// An optional text read with ReadLineText.
    std::optional<std::string> OptionalLineText(std::string_view name) const;
    /// An array field; an absent field reads as an empty array.
    const Json::array_t& OptionalArray(std::string_view name) const;

  private:
    const Json& value_;
    std::string place_;
};

}  // namespace host::documents
