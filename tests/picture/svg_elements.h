// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// An XML document read with expat into its elements and their attributes, or the parser's
// complaint when it is not well-formed.
#pragma once

#include <map>
#include <string>
#include <vector>

struct XmlElement {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;  // the character data directly inside it
    int depth = 0;
};

struct XmlDocument {
    std::string error;                 // empty when the document is well-formed
    std::vector<XmlElement> elements;  // in document order

    /// The elements called `name` whose `attribute` is `value` ("" value: any element called
    /// `name` that has the attribute).
    std::vector<const XmlElement*> Find(const std::string& name, const std::string& attribute,
                                        const std::string& value = "") const;
};

XmlDocument ParseXml(const std::string& text);
