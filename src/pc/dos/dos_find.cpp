// DOS directory search: the disk transfer area, find first (4Eh) and find
// next (4Fh). Find first takes the whole matching listing at once; the DTA's
// reserved bytes carry which listing it is and how far find next has got, so
// that several searches can run side by side in their own DTAs.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "pc/dos/dos.h"

namespace frakt {

namespace {

struct Found {
    uint8_t attr = 0;
    uint16_t time = 0, date = 0;
    uint32_t size = 0;
    std::string name;
};
// An entry found: "." and ".." are complete at once, the others as find
// first or next reaches them (plain files and folders get their size and
// time only then).
struct Pending {
    Found found;
    DosListed listed;
    bool ready = false;
};
struct Search {
    uint32_t id = 0;
    DosFd dir;  // the folder searched, for the entries' sizes and times
    std::vector<Pending> entries;
};

constexpr std::size_t KEPT_SEARCHES = 64;
// Entries kept over all searches: a program that stops reading a search of a
// very large folder does not hold its listing for good.
constexpr std::size_t KEPT_ENTRIES = 4 * 0xFFFF;
constexpr std::size_t MAX_ENTRIES = 0xFFFF;
constexpr uint8_t MAGIC0 = 'F', MAGIC1 = 'S';

// The reserved part of the DTA: 0 drive, 1-11 the pattern, 12 the attribute
// mask, 13-14 the next entry, 15-18 the search, 19-20 a mark.
enum : int { R_DRIVE = 0, R_PATTERN = 1, R_ATTR = 12, R_INDEX = 13, R_ID = 15, R_MAGIC = 19 };

std::vector<Search> g_searches;
uint32_t g_next_id = 1;
uint8_t g_default_dta[128];  // where DOS keeps it before the program sets one
uint8_t* g_dta = g_default_dta;

void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, static_cast<uint16_t>(v));
    put16(p + 2, static_cast<uint16_t>(v >> 16));
}
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t get32(const uint8_t* p) { return get16(p) | static_cast<uint32_t>(get16(p + 2)) << 16; }

// DOS's packed local date and time, held to the years DOS can store.
void packed_time_of(std::time_t t, uint16_t& time, uint16_t& date) {
    std::tm tm{};
    if (!::localtime_r(&t, &tm) || tm.tm_year + 1900 < 1980) {
        time = 0;
        date = 1 << 5 | 1;  // 1980-01-01
        return;
    }
    if (tm.tm_year + 1900 > 2107) {
        time = 23 << 11 | 59 << 5 | 29;
        date = 127 << 9 | 12 << 5 | 31;
        return;
    }
    int sec = std::min(tm.tm_sec, 59);
    time = static_cast<uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | sec / 2);
    date = static_cast<uint16_t>((tm.tm_year + 1900 - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
}

// The same, remembering the last answer: the files of a folder often share
// their times.
std::time_t g_last_t = -1;
uint16_t g_last_time = 0, g_last_date = 0;

void packed_time(std::time_t t, uint16_t& time, uint16_t& date) {
    if (t != g_last_t) {
        packed_time_of(t, g_last_time, g_last_date);
        g_last_t = t;
    }
    time = g_last_time;
    date = g_last_date;
}

Found make_found(const std::string& name, const DosStat& st) {
    Found f;
    f.attr = st.kind == DosKind::Dir ? 0x10 : 0x20;
    packed_time(st.mtime, f.time, f.date);
    f.size = st.kind == DosKind::Dir ? 0 : static_cast<uint32_t>(std::min<uint64_t>(st.size, 0xFFFFFFFFu));
    f.name = name;
    return f;
}

// Completes entry i onwards: the index of the first that is still there (or
// entries.size()).
std::size_t next_ready(Search& s, std::size_t i) {
    for (; i < s.entries.size(); ++i) {
        Pending& p = s.entries[i];
        if (p.ready) return i;
        if (!dos_list_stat(s.dir.get(), p.listed)) continue;  // gone or changed since find first
        p.found = make_found(p.listed.dos, p.listed.stat);
        p.ready = true;
        p.listed = DosListed{};
        return i;
    }
    return i;
}

void put_entry(uint8_t* dta, const Found& f) {
    dta[21] = f.attr;
    put16(dta + 22, f.time);
    put16(dta + 24, f.date);
    put32(dta + 26, f.size);
    std::memset(dta + 30, 0, 13);
    std::memcpy(dta + 30, f.name.data(), std::min<std::size_t>(f.name.size(), 12));
}

std::string parent_rel(const std::string& rel) {
    std::size_t slash = rel.rfind('/');
    return slash == std::string::npos ? std::string() : rel.substr(0, slash);
}

}  // namespace

void dos_set_dta(uint8_t* dta) { g_dta = dta ? dta : g_default_dta; }
uint8_t* dos_dta() { return g_dta; }

void dos_find_reset() {
    g_searches.clear();
    g_last_t = -1;
    g_next_id = 1;
    g_dta = g_default_dta;
}

void dos_find_first(Regs& r) {
    if (uint16_t e = dos_device_call()) return dos_fail(r, e);
    const char* wanted = r.ds ? static_cast<const char*>(r.ds) + r.dx : nullptr;
    DosPath p;
    std::vector<DosListed> list;
    Search s;
    uint8_t mask = r.cl();
    bool dirs = mask & 0x10;
    std::string pattern;
    for (;;) {  // again after a retry: the drive may have been given its folder
        if (uint16_t e = dos_resolve(wanted, DosWant::Pattern, false, DosArea::Directory, p)) return dos_fail(r, e);
        pattern = dos_fcb_form(p.name);
        int err = mask == 0x08 ? 0 : dos_list(p.root, p.rel, pattern, dirs, MAX_ENTRIES, list, s.dir);
        if (!err) break;
        int code = dos_crit_code(err, false, DosArea::Directory);
        if (code < 0) return dos_fail(r, DOS_ENOPATH);
        if (!dos_crit(p.drive, static_cast<uint8_t>(code), false, DosArea::Directory))
            return dos_fail(r, DOS_ECRITFAIL);
    }

    auto ready = [](Found f) {
        Pending e;
        e.found = std::move(f);
        e.ready = true;
        return e;
    };
    if (mask != 0x08) {  // volume label only: there are none
        if (dirs && !p.dos.empty()) {
            DosStat self = dos_stat_beneath(p.root, p.rel);
            DosStat parent = dos_stat_beneath(p.root, parent_rel(p.rel));
            self.kind = parent.kind = DosKind::Dir;
            if (dos_fcb_match(dos_fcb_form("."), pattern)) s.entries.push_back(ready(make_found(".", self)));
            if (dos_fcb_match(dos_fcb_form(".."), pattern)) s.entries.push_back(ready(make_found("..", parent)));
        }
        for (auto& en : list) {
            if (s.entries.size() >= MAX_ENTRIES) break;
            Pending e;
            e.listed = std::move(en);
            s.entries.push_back(std::move(e));
        }
    }
    std::size_t first = next_ready(s, 0);
    if (first >= s.entries.size()) return dos_fail(r, DOS_ENOENT);

    s.id = g_next_id++;
    if (g_next_id == 0) g_next_id = 1;
    uint8_t* dta = g_dta;
    dta[R_DRIVE] = static_cast<uint8_t>(p.drive + 1);
    std::memcpy(dta + R_PATTERN, pattern.data(), 11);
    dta[R_ATTR] = mask;
    put16(dta + R_INDEX, static_cast<uint16_t>(first + 1));
    put32(dta + R_ID, s.id);
    dta[R_MAGIC] = MAGIC0;
    dta[R_MAGIC + 1] = MAGIC1;
    put_entry(dta, s.entries[first].found);
    g_searches.push_back(std::move(s));
    if (g_searches.size() > KEPT_SEARCHES) g_searches.erase(g_searches.begin());
    std::size_t kept = 0;
    for (const Search& k : g_searches) kept += k.entries.size();
    while (kept > KEPT_ENTRIES && g_searches.size() > 1) {
        kept -= g_searches.front().entries.size();
        g_searches.erase(g_searches.begin());
    }
    dos_ok(r);
}

void dos_find_next(Regs& r) {
    if (uint16_t e = dos_device_call()) return dos_fail(r, e);
    uint8_t* dta = g_dta;
    if (dta[R_MAGIC] != MAGIC0 || dta[R_MAGIC + 1] != MAGIC1) return dos_fail(r, DOS_ENMFILE);
    uint32_t id = get32(dta + R_ID);
    uint16_t index = get16(dta + R_INDEX);
    auto it = std::find_if(g_searches.begin(), g_searches.end(), [id](const Search& s) { return s.id == id; });
    if (it == g_searches.end()) return dos_fail(r, DOS_ENMFILE);
    std::size_t at = next_ready(*it, index);
    if (at >= it->entries.size()) {
        g_searches.erase(it);  // read to its end: nothing more to keep
        return dos_fail(r, DOS_ENMFILE);
    }
    put_entry(dta, it->entries[at].found);
    put16(dta + R_INDEX, static_cast<uint16_t>(at + 1));
    dos_ok(r);
}

}  // namespace frakt
