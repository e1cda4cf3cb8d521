// Drive, directory and path services over interrupt 21h.
#include "frakt/support/path.h"

#include <cstring>

#include "frakt/pc/pc.h"
#include "frakt/support/txt.h"

namespace frakt {

const char PATH_BAD_CHARS[] = "\"?*/[]{}<>+=,;.:|";

namespace {

// The work area of path_file_exists.
DirDta g_exists_dta;

// Copies at most max characters of [from, to) and a terminator into out.
void copy_cut(char* out, const char* from, const char* to, std::size_t max) {
    std::size_t n = static_cast<std::size_t>(to - from);
    if (n > max) n = max;
    std::memcpy(out, from, n);
    out[n] = 0;
}

bool has_wildcard(const char* s) { return std::strpbrk(s, "*?") != nullptr; }

}  // namespace

int drv_get_current() {
    Regs r;
    r.set_ah(0x19);
    pc_int(0x21, r);
    return r.al();
}

void drv_set_current(int drive) {
    Regs r;
    r.set_ah(0x0E);
    r.set_dl(static_cast<uint8_t>(drive));
    pc_int(0x21, r);
}

void dir_set_dta(void* buffer) {
    Regs r;
    r.set_ah(0x1A);
    r.ds = buffer;
    r.dx = 0;
    pc_int(0x21, r);
}

int dir_find_first(const char* search, uint16_t attr) {
    Regs r;
    r.set_ah(0x4E);
    r.cx = attr;
    r.ds = const_cast<char*>(search);
    r.dx = 0;
    pc_int(0x21, r);
    return r.carry ? 0 : 1;
}

int dir_find_next() {
    Regs r;
    r.set_ah(0x4F);
    pc_int(0x21, r);
    return r.carry ? 0 : 1;
}

int dir_change(const char* path) {
    Regs r;
    r.set_ah(0x3B);
    r.ds = const_cast<char*>(path);
    r.dx = 0;
    pc_int(0x21, r);
    return r.carry ? 0 : 1;
}

int path_split(const char* path, PathParts& parts) {
    parts = PathParts{};
    while (*path == ' ') ++path;
    const char* end = path + std::strlen(path);
    int flags = 0;
    if (end - path >= 2 && path[1] == ':') {
        copy_cut(parts.drive, path, path + 2, 2);
        flags |= PATH_HAS_DRIVE;
        path += 2;
    }
    const char* name = path;
    for (const char* p = path; p < end; ++p)
        if (*p == '\\') name = p + 1;
    // A last component "." or ".." names a directory, not a file.
    std::size_t last = static_cast<std::size_t>(end - name);
    if ((last == 1 && name[0] == '.') || (last == 2 && name[0] == '.' && name[1] == '.')) name = end;
    if (name > path) {
        copy_cut(parts.dir, path, name, sizeof parts.dir - 1);
        flags |= PATH_HAS_DIRECTORY;
    }
    const char* dot = nullptr;
    for (const char* p = name; p < end; ++p)
        if (*p == '.') dot = p;
    const char* name_end = dot ? dot : end;
    copy_cut(parts.name, name, name_end, sizeof parts.name - 1);
    if (parts.name[0]) flags |= PATH_HAS_NAME;
    if (dot) {
        copy_cut(parts.ext, dot, end, sizeof parts.ext - 1);
        flags |= PATH_HAS_EXTENSION;
    }
    if (has_wildcard(parts.name) || has_wildcard(parts.ext)) flags |= PATH_HAS_WILDCARDS;
    return flags;
}

int path_name_valid(const char* name, uint8_t wildcards) {
    std::size_t len = std::strlen(name);
    if (len < 1 || len > 12) return 0;
    int count = 0, limit = 8;
    bool had_stop = false;
    for (const char* p = name; *p; ++p) {
        char c = *p;
        if (c == '*' || c == '?') {
            count = wildcards ? count + 1 : 100;
        } else if (c == '.') {
            if (had_stop) {
                count = 100;
            } else {
                had_stop = true;
                limit = 3;
                count = 0;
            }
        } else if (std::strchr(PATH_BAD_CHARS, c)) {
            count = 100;
        } else {
            ++count;
        }
        if (count > limit) break;
    }
    return count <= limit ? 1 : 0;
}

uint8_t path_file_exists(const char* name) {
    dir_set_dta(&g_exists_dta);
    if (std::strpbrk(name, PATH_BAD_CHARS)) return 0;
    return dir_find_first(name, 0) ? 1 : 0;
}

void path_current(char* buffer) {
    buffer[0] = static_cast<char>('A' + drv_get_current());
    buffer[1] = ':';
    buffer[2] = '\\';
    buffer[3] = 0;
    char dir[64] = {};
    Regs r;
    r.set_ah(0x47);
    r.set_dl(0);
    r.ds = dir;
    r.si = 0;
    pc_int(0x21, r);
    if (r.carry) return;
    dir[sizeof dir - 1] = 0;
    std::strcpy(buffer + 3, dir);
}

int16_t path_apply(char* path, char* mask) {
    // The typed text, without its leading blanks, is both split and handed to
    // DOS whole.
    const char* typed = path;
    while (*typed == ' ') ++typed;
    char copy[81];
    copy_cut(copy, typed, typed + std::strlen(typed), 80);

    PathParts parts;
    path_split(copy, parts);

    if (parts.drive[0]) {
        int drive = txt_upcase_char(static_cast<signed char>(parts.drive[0])) - 'A';
        drv_set_current(drive);
        // A drive that does not exist leaves the current one selected. Alone
        // it changes nothing; a directory or name after it is refused: looked
        // up on the current drive, it would enter a folder or choose a file
        // the user did not name.
        if (drv_get_current() != (drive & 0xFF) && (parts.dir[0] || parts.name[0] || parts.ext[0])) return -1;
    }

    if (parts.dir[0]) {
        if (dir_change(copy)) return 0;
        char dir[sizeof parts.dir];
        std::strcpy(dir, parts.dir);
        std::size_t n = std::strlen(dir);
        // "\DATA\" becomes "\DATA"; a lone "\" and a trailing ".." stay.
        if (n > 1 && dir[n - 1] == '\\') dir[n - 1] = 0;
        if (!dir_change(dir)) return -1;
    }

    if (!parts.name[0]) return 0;

    std::strcpy(mask, parts.name);
    std::strcat(mask, parts.ext);
    if (!path_name_valid(mask, 1)) std::strcpy(mask, "*.*");
    if (has_wildcard(mask) || !path_file_exists(mask)) return 0;

    char full[81];
    path_current(full);
    std::size_t n = std::strlen(full);
    if (n == 0 || full[n - 1] != '\\') std::strcat(full, "\\");
    std::strcat(full, mask);
    std::strcpy(path, full);
    return 1;
}

}  // namespace frakt
