// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The layout of the resource table that the module hands to the host.
//
// The module's resources are compiled into it as data; the host finds them
// through the one exported table `XRESOURCES` and serves them through its
// resource and string services.
#pragma once

#include <cstdint>

extern "C" {

/// A typed resource. `data` is stored as in the module file: a 16-bit zero, then the content.
struct ModuleResource {
    uint32_t type;  // type code, first character in the most significant byte
    int16_t id;
    const uint8_t* data;
    int32_t size;  // bytes of `data`, the leading zero word included
};

/// An entry of the string table: id 100 x block + item.
struct ModuleString {
    int16_t id;
    const char* text;
};

/// One control of a dialog template; positions and sizes in dialog units.
struct ModuleDialogItem {
    int16_t id;                // -1 for a label
    const char* controlClass;  // "static", "gedit", "button", "checkbox", "combobox"
    const char* text;
    int16_t x, y, cx, cy;
    uint32_t style;  // DIALOG_ITEM_* flags
};

enum : uint32_t {
    DIALOG_ITEM_DEFAULT = 1,     // the default push button
    DIALOG_ITEM_AUTOSCROLL = 2,  // edit control scrolls horizontally
    DIALOG_ITEM_DROPDOWN = 4,    // drop-down list
};

struct ModuleDialog {
    int16_t id;
    const char* caption;
    const char* fontName;
    int16_t pointSize;
    int16_t cx, cy;
    int16_t itemCount;
    const ModuleDialogItem* items;
};

struct ModuleResourceTable {
    int32_t resourceCount;
    const ModuleResource* resources;
    int32_t stringCount;
    const ModuleString* strings;
    int32_t dialogCount;
    const ModuleDialog* dialogs;
};

}  // extern "C"
