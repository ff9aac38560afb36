// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// Reading the values of an OpenTimelineIO timeline: schemas, members, rational times and
// time ranges, each fault naming its path in the document.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "import/otio_json.h"

namespace cli::importing {

/// A fault of a timeline at a path ("tracks.children[0].children[3]"); the reader adds
/// the file.
class OtioFault : public std::runtime_error {
  public:
    OtioFault(std::string path, const std::string& message)
        : std::runtime_error(message), path_(std::move(path)) {}
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

/// "tracks.children" of "tracks" and "children"; "tracks.children[2]" of an element.
std::string OtioMemberPath(const std::string& path, std::string_view name);
std::string OtioElementPath(const std::string& path, size_t index);

/// Where a value lies in the timeline, kept as a chain of steps while the reader walks down
/// to it and written out as text (OtioMemberPath, OtioElementPath) only when a fault or a
/// warning names it. A step refers to the path it extends and to the name it is given, so a
/// path is used while those live: passed down to the readers of the value, not stored.
class OtioPath {
  public:
    /// A path written out already ("" is the timeline itself).
    OtioPath(const std::string& text) : name_(text) {}
    OtioPath(const char* text) : name_(text) {}
    OtioPath Member(std::string_view name) const { return OtioPath(this, Step::Member, name, 0); }
    OtioPath Element(size_t index) const { return OtioPath(this, Step::Element, {}, index); }
    std::string text() const;

  private:
    void AppendTo(std::string& text) const;
    enum class Step { Text, Member, Element };
    OtioPath(const OtioPath* parent, Step step, std::string_view name, size_t index)
        : parent_(parent), step_(step), name_(name), index_(index) {}

    const OtioPath* parent_ = nullptr;
    Step step_ = Step::Text;
    std::string_view name_;
    size_t index_ = 0;
};

/// The schema an object names ("Clip.2" is {"Clip", 2}).
/// The name is a view of the timeline's text, valid while its document is.
struct OtioSchema {
    std::string_view name;
    int version = 0;
    std::string text() const { return std::string(name) + "." + std::to_string(version); }
};

/// The schema of an object with an "OTIO_SCHEMA" text; none for anything else.
std::optional<OtioSchema> SchemaOf(OtioJson value);
/// The schema an object's "OTIO_SCHEMA" member (`schemaText`) names; none when it is no text.
std::optional<OtioSchema> SchemaIn(OtioJson schemaText);
/// The same, for a value that must have one.
OtioSchema NeedSchema(OtioJson value, const OtioPath& path);
/// The same, of the value's "OTIO_SCHEMA" member found already.
OtioSchema NeedSchema(OtioJson value, OtioJson schemaText, const OtioPath& path);

/// A member that is given and not null; none otherwise (and for a value that is no object).
inline OtioJson Member(OtioJson object, std::string_view name) {
    const OtioJson found = object.Find(name);
    return found.IsNull() ? OtioJson() : found;
}
/// The members of those names, each as Member gives it, found in one walk over the object's
/// members.
template <size_t N>
std::array<OtioJson, N> Members(OtioJson object, const std::string_view (&names)[N]) {
    std::array<OtioJson, N> members = object.FindAll(names);
    for (OtioJson& member : members) {
        if (member.IsNull()) {
            member = OtioJson();
        }
    }
    return members;
}

// The readers of one member take the object's member of that name as Member gives it
// (`member`), its `name` and the object's path.

/// A member that must be given (and not null).
OtioJson NeedMember(OtioJson object, const char* name, const OtioPath& path);
OtioJson Needed(OtioJson member, const char* name, const OtioPath& path);
/// The text of a value that is one.
std::string Text(OtioJson value);
/// A text member; empty when absent or null, a fault when it is not a text.
std::string TextMember(OtioJson object, const char* name, const OtioPath& path);
std::string TextOf(OtioJson member, const char* name, const OtioPath& path);
/// A number member; `fallback` when absent or null, a fault when it is not a finite number
/// (Infinity, -Infinity and NaN are numbers, but not ones a time or a speed can be).
double NumberMember(OtioJson object, const char* name, const OtioPath& path, double fallback);
double NumberOf(OtioJson member, const char* name, const OtioPath& path, double fallback);

/// A RationalTime.1: `value` frames at `rate` frames per second.
struct OtioTime {
    double value = 0;
    double rate = 0;
};
OtioTime ReadTime(OtioJson value, const OtioPath& path);

/// A TimeRange.1.
struct OtioRange {
    OtioTime start;
    OtioTime duration;
};
OtioRange ReadRange(OtioJson value, const OtioPath& path);

/// The rate a time is counted at: 23.976 counts as 24 and 29.97 as 30, others as they are.
double NominalRate(double rate);

/// Times as frame counts at the timeline's rate, rounded to the nearest frame.
class FrameClock {
  public:
    explicit FrameClock(int rate) : rate_(rate) {}
    int rate() const { return rate_; }
    /// A fault at `path` for a time beyond what 32 bits count.
    int32_t Frames(const OtioTime& time, const OtioPath& path) const;

  private:
    int rate_;
};

}  // namespace cli::importing
