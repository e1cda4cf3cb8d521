// The page's file list: drive C: as the DOS lists it, read and changed
// through the DOS's own calls (find first and next, open, read, delete), as
// a second DOS program would. So every name is the DOS name the program's
// dialogs list, an alias for a host name DOS cannot show included, and the
// DOS's map of names stays the only one.
//
// The page calls these while the program sleeps between its polls; they
// leave the program's disk transfer area, current drive and folders as they
// were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frakt/base/namespace.h"

namespace frakt {

struct WebFile {
    std::string path;  // below the drive's root, e.g. "BILDER\APFEL.DAT" (UTF-8)
    bool folder = false;
    uint32_t size = 0;     // files
    bool picture = false;  // a picture file (web_png_is_picture)
};

// Every file and folder of the drive (0 = A:, 2 = C:), in the DOS's order,
// each folder followed by what it holds. Folders deeper than a DOS path can
// name are left out.
std::vector<WebFile> web_files_list(uint8_t drive);

// Reads the file (a path as web_files_list gives it) whole into out. False
// when DOS cannot open or read it, or it is longer than max bytes.
bool web_files_read(uint8_t drive, const std::string& path, std::size_t max, std::vector<uint8_t>& out);

// Deletes the file: 0, or the DOS error code.
uint16_t web_files_delete(uint8_t drive, const std::string& path);

// The lines the page reads the list from: one per entry, "F" (file), "P"
// (picture) or "D" (folder), a tab, the size, a tab, the path.
std::string web_files_lines(const std::vector<WebFile>& files);

}  // namespace frakt
