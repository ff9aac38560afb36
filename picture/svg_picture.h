// SPDX-License-Identifier: Apache-2.0
// ex-sony pictures
// A laid-out list drawn as a standalone SVG 1.1 document, or as an HTML page that holds the
// same drawing. Nothing is fetched: no scripts, no fonts, no images.
#pragma once

#include <string>

#include "picture/list_picture.h"

namespace picture {

/// The SVG document. Every edit box is a rect of class "edit" with data-event, data-reel,
/// data-channel, data-record-in and data-record-out (time codes of the list), and data-line.
std::string DrawSvg(const ListPicture& picture);

/// An HTML page with the list's title and the SVG drawing inline.
std::string DrawHtml(const ListPicture& picture);

}  // namespace picture
