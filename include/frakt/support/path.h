// Drive, directory and path services: thin wrappers round the DOS functions
// for the current drive, the disk transfer area and the directory search, and
// the path operations of the file-selection dialog on top of them. Everything
// goes through interrupt 21h (pc_int); the results are 1/0 (or -1), never DOS
// error codes.
#pragma once

#include <cstdint>

#include "frakt/base/namespace.h"

namespace frakt {

// Attribute bits of a directory entry.
enum : uint8_t {
    DIR_ATTR_READONLY = 0x01,
    DIR_ATTR_HIDDEN = 0x02,
    DIR_ATTR_SYSTEM = 0x04,
    DIR_ATTR_VOLUME = 0x08,
    DIR_ATTR_DIRECTORY = 0x10,
    DIR_ATTR_ARCHIVE = 0x20,
};

// The disk transfer area of a directory search as DOS fills it (44 bytes).
// Multi-byte fields are little-endian byte arrays; see dir_dta_size.
struct DirDta {
    uint8_t reserved[21];  // DOS's search state
    uint8_t attr;          // attribute byte of the entry
    uint8_t time[2];       // packed time: hours << 11 | minutes << 5 | seconds / 2
    uint8_t date[2];       // packed date: (year - 1980) << 9 | month << 5 | day
    uint8_t size[4];       // file size
    char name[13];         // "NAME.EXT", upper case, zero-terminated
    uint8_t unused;
};
static_assert(sizeof(DirDta) == 44, "the DTA is 44 bytes");

constexpr int DIR_DTA_ATTR = 21;
constexpr int DIR_DTA_TIME = 22;
constexpr int DIR_DTA_DATE = 24;
constexpr int DIR_DTA_SIZE = 26;
constexpr int DIR_DTA_NAME = 30;

inline uint32_t dir_dta_size(const DirDta& d) {
    return uint32_t(d.size[0]) | uint32_t(d.size[1]) << 8 | uint32_t(d.size[2]) << 16 |
           uint32_t(d.size[3]) << 24;
}

// The 17 characters that do not belong in a file name component, in the
// order " ? * / [ ] { } < > + = , ; . : | (the backslash is not among them).
extern const char PATH_BAD_CHARS[];

// ------------------------------------------------------------ drives
int drv_get_current();           // 0 = A:, 1 = B:, 2 = C:, ...
void drv_set_current(int drive); // low 8 bits used; an invalid drive changes nothing

// ------------------------------------------------------------ directories
// The buffer (at least 44 bytes, e.g. a DirDta) DOS writes found entries into.
void dir_set_dta(void* buffer);
// 1 when an entry matching the search name (with wildcards; attribute mask
// attr) was found and written into the DTA, 0 otherwise.
int dir_find_first(const char* search, uint16_t attr);
int dir_find_next();
// Changes the current directory (of the drive the path names, or of the
// current drive): 1 done, 0 failed.
int dir_change(const char* path);

// ------------------------------------------------------------ paths
// The parts of a path as the usual DOS rule divides it. Each part is
// zero-terminated; longer parts are cut to the sizes below.
struct PathParts {
    char drive[3];  // "C:"
    char dir[66];   // "\DATA\" (or ending in "." / "..")
    char name[9];   // up to 8 characters
    char ext[5];    // ".DAT", full stop included
};
// Flags of path_split's result: which parts are present.
enum : int {
    PATH_HAS_WILDCARDS = 0x01,
    PATH_HAS_EXTENSION = 0x02,
    PATH_HAS_NAME = 0x04,
    PATH_HAS_DIRECTORY = 0x08,
    PATH_HAS_DRIVE = 0x10,
};
// Leading blanks are skipped; a trailing "." or ".." belongs to the directory.
int path_split(const char* path, PathParts& parts);

// 1 when name is a valid file name component: 1 to 12 characters, at most 8
// before its only full stop and 3 after it, none of PATH_BAD_CHARS (* and ?
// count as ordinary characters when wildcards is not 0).
int path_name_valid(const char* name, uint8_t wildcards);
// True when name holds none of PATH_BAD_CHARS (so no extension either) and a
// search with attribute mask 0 finds it. Leaves the DTA on its own work area.
uint8_t path_file_exists(const char* name);
// The current directory as a full path with drive, e.g. "C:\" or "C:\DATA"
// (buffer of at least 81 bytes; at most 66 characters are written).
void path_current(char* buffer);
// Applies what the user typed into the file-selection dialog (path, at most
// 80 characters; mask, a buffer of at least 81 bytes): switches drive and
// directory as the text says. 1: a file was chosen and path holds its full
// name; 0: nothing chosen yet, mask holds the mask or name to list (unchanged
// when the text named a directory or had no name); -1: the directory does not
// exist.
int16_t path_apply(char* path, char* mask);

}  // namespace frakt
