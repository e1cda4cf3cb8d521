// Drive C: through the DOS, for the page's file list; see web_files.h.
#include "frontend/web/web_files.h"

#include <cstring>

#include "frakt/base/cp437.h"
#include "frontend/web/web_png.h"
#include "frakt/pc/pc.h"

namespace frakt {

namespace {

constexpr std::size_t DIR_MAX = 64;    // "\A\B" of a folder DOS can name, leading backslash included
constexpr uint16_t READ_PIECE = 0xF000;  // bytes one DOS read asks for

uint32_t get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// "C:\" and the path, in code page 437.
std::string dos_path(uint8_t drive, const std::string& rel) { return std::string(1, char('A' + drive)) + ":\\" + rel; }

Regs call(uint8_t ah, Regs r = Regs{}) {
    r.set_ah(ah);
    pc_int(0x21, r);
    return r;
}

Regs call_on(uint8_t ah, const std::string& path, uint8_t al = 0) {
    Regs r;
    r.set_al(al);
    r.ds = const_cast<char*>(path.c_str());
    return call(ah, r);
}

struct Found {
    std::string name;  // code page 437
    bool folder;
    uint32_t size;
};

// The entries of one folder (rel: "" or "NAME\...\"), found with a DTA of
// the page's own; the program's DTA is set back afterwards.
std::vector<Found> find_all(uint8_t drive, const std::string& rel) {
    std::vector<Found> found;
    uint8_t dta[128] = {};
    const Regs program_dta = call(0x2F);
    Regs set;
    set.ds = dta;
    call(0x1A, set);
    const std::string pattern = dos_path(drive, rel + "*.*");
    Regs first;
    first.cx = 0x10;  // folders too
    first.ds = const_cast<char*>(pattern.c_str());
    Regs r = call(0x4E, first);
    for (Regs next = Regs{}; !r.carry; r = call(0x4F, next)) {
        const char* name = reinterpret_cast<const char*>(dta + 30);
        const std::string n(name, ::strnlen(name, 13));
        if (n != "." && n != "..") found.push_back({n, (dta[21] & 0x10) != 0, get32(dta + 26)});
    }
    Regs back;
    back.ds = program_dta.es;
    back.dx = program_dta.bx;
    call(0x1A, back);
    return found;
}

// Opens, hands the handle to fn, closes. False when it does not open.
template <typename Fn>
bool with_handle(uint8_t drive, const std::string& rel, Fn fn) {
    const Regs opened = call_on(0x3D, dos_path(drive, rel), 0x00);
    if (opened.carry) return false;
    const bool ok = fn(opened.ax);
    Regs close;
    close.bx = opened.ax;
    call(0x3E, close);
    return ok;
}

// Reads up to n bytes at the handle's position; -1 on an error.
long read_some(uint16_t handle, uint8_t* into, uint16_t n) {
    Regs r;
    r.bx = handle;
    r.cx = n;
    r.ds = into;
    r = call(0x3F, r);
    return r.carry ? -1 : long(r.ax);
}

void list_into(uint8_t drive, const std::string& rel, std::vector<WebFile>& out) {
    for (const Found& f : find_all(drive, rel)) {
        const std::string path = rel + f.name;
        // "\PATH\NAME" of a folder must stay a folder DOS can name.
        if (f.folder && 1 + path.size() >= DIR_MAX) continue;
        WebFile file;
        file.path = cp437_to_utf8(path);
        file.folder = f.folder;
        file.size = f.folder ? 0 : f.size;
        if (!f.folder && f.size >= 1 && f.size <= web_png_max_picture_bytes) {
            uint8_t first = 0;
            with_handle(drive, path, [&](uint16_t h) { return read_some(h, &first, 1) == 1; });
            file.picture = web_png_is_picture(first, f.size);
        }
        out.push_back(file);
        if (f.folder) list_into(drive, path + "\\", out);
    }
}

}  // namespace

std::vector<WebFile> web_files_list(uint8_t drive) {
    std::vector<WebFile> out;
    list_into(drive, "", out);
    return out;
}

bool web_files_read(uint8_t drive, const std::string& path, std::size_t max, std::vector<uint8_t>& out) {
    out.clear();
    return with_handle(drive, utf8_to_cp437(path, '?'), [&](uint16_t h) {
        for (;;) {
            const std::size_t at = out.size();
            out.resize(at + READ_PIECE);
            const long n = read_some(h, out.data() + at, READ_PIECE);
            out.resize(at + std::size_t(n < 0 ? 0 : n));
            if (n < 0 || out.size() > max) return false;
            if (n == 0) return true;
        }
    });
}

uint16_t web_files_delete(uint8_t drive, const std::string& path) {
    const Regs r = call_on(0x41, dos_path(drive, utf8_to_cp437(path, '?')));
    return r.carry ? r.ax : 0;
}

std::string web_files_lines(const std::vector<WebFile>& files) {
    std::string out;
    for (const WebFile& f : files) {
        out += f.folder ? 'D' : f.picture ? 'P' : 'F';
        out += '\t' + std::to_string(f.size) + '\t' + f.path + '\n';
    }
    return out;
}

}  // namespace frakt
