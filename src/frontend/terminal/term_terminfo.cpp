// Whether the terminal can place the cursor, from TERM and the local terminfo
// database (the compiled entries, read directly: the legacy format with 16-bit
// numbers and the extended one with 32-bit numbers).
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/terminal/term_caps.h"

namespace frakt {

namespace {

// The index of cursor_address ("cup") among the terminfo strings.
constexpr std::size_t CUP = 10;
constexpr uint16_t MAGIC_16 = 0432, MAGIC_32 = 01036;
constexpr std::size_t MAX_ENTRY = 65536;

enum class Entry : uint8_t { Missing, NoCursor, Cursor };

bool read_file(const std::string& path, std::vector<uint8_t>& data) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    data.clear();
    uint8_t buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0 && data.size() < MAX_ENTRY) data.insert(data.end(), buf, buf + n);
    ::close(fd);
    return n == 0;
}

int16_t word(const std::vector<uint8_t>& d, std::size_t at) {
    return static_cast<int16_t>(static_cast<uint16_t>(d[at] | (d[at + 1] << 8)));
}

// What a compiled entry says about cursor addressing; Missing when it is not
// a terminfo entry at all.
Entry parse(const std::vector<uint8_t>& d) {
    if (d.size() < 12) return Entry::Missing;
    const uint16_t magic = static_cast<uint16_t>(word(d, 0));
    if (magic != MAGIC_16 && magic != MAGIC_32) return Entry::Missing;
    const int names = word(d, 2), bools = word(d, 4), nums = word(d, 6), strs = word(d, 8), table = word(d, 10);
    if (names < 0 || bools < 0 || nums < 0 || strs < 0 || table < 0) return Entry::Missing;
    std::size_t at = 12 + std::size_t(names) + std::size_t(bools);
    if (at % 2) ++at;  // numbers start on an even byte
    at += std::size_t(nums) * (magic == MAGIC_32 ? 4 : 2);
    const std::size_t strings_at = at, table_at = at + std::size_t(strs) * 2;
    if (table_at + std::size_t(table) > d.size()) return Entry::Missing;
    if (std::size_t(strs) <= CUP) return Entry::NoCursor;
    const int offset = word(d, strings_at + CUP * 2);  // -1 absent, -2 cancelled
    return offset >= 0 && offset < table ? Entry::Cursor : Entry::NoCursor;
}

// The entry of `term` in one terminfo folder: below its first letter, or
// below the letter's code in hexadecimal where file names ignore case.
Entry look_in(const std::string& dir, const std::string& term) {
    if (dir.empty()) return Entry::Missing;
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
    std::vector<uint8_t> data;
    for (const std::string& sub : {std::string(1, term[0]), std::string(hex)}) {
        if (!read_file(dir + "/" + sub + "/" + term, data)) continue;
        const Entry e = parse(data);
        if (e != Entry::Missing) return e;
    }
    return Entry::Missing;
}

}  // namespace

bool term_can_place_cursor(const std::function<const char*(const char*)>& getenv, std::string& why) {
    const char* term = getenv("TERM");
    if (!term || !*term || std::strcmp(term, "dumb") == 0) {
        why = std::string("the terminal cannot place the cursor (TERM is ") +
              (!term ? "not set" : !*term ? "empty" : "dumb") + ")";
        return false;
    }
    const std::string name = term;
    // A name that is not a plain file name is not looked up.
    if (name.find('/') != std::string::npos || name == "." || name == "..") return true;
    std::vector<std::string> dirs;
    if (const char* t = getenv("TERMINFO"); t && *t) dirs.emplace_back(t);
    if (const char* home = getenv("HOME"); home && *home) dirs.push_back(std::string(home) + "/.terminfo");
    const std::vector<std::string> system = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
    if (const char* list = getenv("TERMINFO_DIRS"); list && *list) {
        std::string item;
        for (const char* p = list;; ++p) {
            if (*p == ':' || *p == 0) {
                // An empty item stands for the system's folders.
                if (item.empty()) dirs.insert(dirs.end(), system.begin(), system.end());
                else dirs.push_back(item);
                item.clear();
                if (*p == 0) break;
            } else {
                item += *p;
            }
        }
    }
    dirs.insert(dirs.end(), system.begin(), system.end());
    for (const std::string& dir : dirs) {
        const Entry e = look_in(dir, name);
        if (e == Entry::Cursor) return true;
        if (e == Entry::NoCursor) {
            why = "the terminal cannot place the cursor (TERM=" + name + " has no cursor addressing)";
            return false;
        }
    }
    return true;  // unknown here (the terminal of another machine, say): assumed able
}

}  // namespace frakt
