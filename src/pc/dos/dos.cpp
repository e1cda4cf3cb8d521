// DOS (interrupt 21h): the dispatch, the drives and their current
// directories, and the critical-error vector. Directory search, files and
// rename live in dos_find.cpp and dos_files.cpp; the console functions in
// keyboard.cpp, program execution in exec.cpp.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "pc/dos/dos.h"
#include "pc/testing.h"

namespace frakt {

namespace {

DosDrive g_drives[DOS_DRIVES];
int g_current = 2;
PcCritHandler g_crit_handler = nullptr;
bool g_in_crit = false;
bool g_crit_pending = false;
uint16_t g_crit_ax = 0, g_crit_di = 0;

// Asks the handler, never from inside the handler itself (DOS allows no disk
// calls there): true when it answers retry.
bool ask_handler(uint16_t ax, uint16_t di) {
    if (g_in_crit || !g_crit_handler) return false;
    struct Guard {
        Guard() { g_in_crit = true; }
        ~Guard() { g_in_crit = false; }
    } guard;
    return g_crit_handler(ax, di, 0, 0) == 1;
}

// Highest drive number + 1 that is a drive, but at least 5 (LASTDRIVE=E).
uint8_t last_drive() {
    int n = 5;
    for (int d = 0; d < DOS_DRIVES; ++d)
        if (g_drives[d].present) n = std::max(n, d + 1);
    return static_cast<uint8_t>(n);
}

void reset_state() {
    // Streams left open are flushed first, with no handler to ask any more.
    g_crit_handler = nullptr;
    g_in_crit = false;
    g_crit_pending = false;
    dos_streams_close_all();
    dos_files_reset();
    dos_find_reset();
    dos_folders_reset();
    for (auto& d : g_drives) d = DosDrive{};
    g_current = 2;
}

std::string host_cwd() {
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf)) return buf;
    return "/";
}

// ------------------------------------------------------------ 3Bh, 47h

void change_dir(Regs& r) {
    if (uint16_t e = dos_device_call()) return dos_fail(r, e);
    DosPath p;
    if (uint16_t e = dos_resolve(r.ds ? static_cast<const char*>(r.ds) + r.dx : nullptr, DosWant::Dir, false,
                                 DosArea::Directory, p))
        return dos_fail(r, e);
    DosDrive& d = g_drives[p.drive];
    d.cwd = p.dos;
    d.cwd_id = p.dos.empty() ? DosFolderId{} : dos_folder_id(p.root, p.rel);
    dos_ok(r);
}

void get_dir(Regs& r) {
    int drive = r.dl() == 0 ? g_current : r.dl() - 1;
    char* out = r.ds ? static_cast<char*>(r.ds) + r.si : nullptr;
    if (drive >= DOS_DRIVES || !g_drives[drive].present) {
        if (out) out[0] = 0;
        return dos_fail(r, DOS_EDRIVE);
    }
    uint16_t e = dos_device_call();
    for (; !e;) {
        DosFd owned;
        int root = -1;
        e = dos_drive_root(drive, false, DosArea::Directory, owned, root);
        if (e) break;
        // DOS tells the current directory's name even when it no longer
        // leads anywhere; only a failing device stops it.
        std::string rel;
        bool gone = false;
        int err = dos_cwd_check(drive, root, rel, gone);
        if (!err) break;
        int code = dos_crit_code(err, false, DosArea::Directory);
        if (!dos_crit(drive, static_cast<uint8_t>(code), false, DosArea::Directory)) e = DOS_ECRITFAIL;
    }
    if (e) {
        if (out) out[0] = 0;
        return dos_fail(r, e);
    }
    std::string s = dos_dir_string(g_drives[drive].cwd).substr(1);
    if (out) std::memcpy(out, s.c_str(), s.size() + 1);  // at most 63 characters and the terminator
    r.ax = 0x0100;
    dos_ok(r);
}

}  // namespace

// ------------------------------------------------------------ shared state

DosDrive& dos_drive(int drive) { return g_drives[drive]; }
int dos_current_drive() { return g_current; }

uint16_t dos_device_call() {
    if (!g_crit_pending) return DOS_OK;
    g_crit_pending = false;
    return ask_handler(g_crit_ax, g_crit_di) ? DOS_OK : DOS_ECRITFAIL;
}

bool dos_crit(int drive, uint8_t code, bool write, DosArea area) {
    // AH as DOS sets it for a disk: bit 0 write, bits 1-2 the area, bits 3
    // and 4 fail and retry allowed (ignore is not).
    uint8_t ah = static_cast<uint8_t>(0x18 | (static_cast<uint8_t>(area) << 1) | (write ? 1 : 0));
    return ask_handler(static_cast<uint16_t>(ah << 8 | drive), code);
}

int dos_crit_code(int err, bool write, DosArea area) {
    switch (err) {
    case ENOMEDIUM:
    case ESTALE:
        return CRIT_NOT_READY;
    case EIO:
        if (area == DosArea::Data) return write ? CRIT_WRITE_FAULT : CRIT_READ_FAULT;
        return CRIT_GENERAL;
    case EROFS:
        return write ? CRIT_WRITE_PROTECT : -1;
    default:
        return -1;
    }
}

// ------------------------------------------------------------ interrupt 21h

void pc_dos_int(Regs& r) {
    switch (r.ah()) {
    case 0x07: pc_keyboard_dos_07(r); return;
    case 0x0B: pc_keyboard_dos_0b(r); return;
    case 0x0E:  // select disk; selecting touches no device
        if (r.dl() < DOS_DRIVES && g_drives[r.dl()].present) g_current = r.dl();
        r.set_al(last_drive());
        return;
    case 0x19: r.set_al(static_cast<uint8_t>(g_current)); return;
    case 0x1A: dos_set_dta(r.ds ? static_cast<uint8_t*>(r.ds) + r.dx : nullptr); return;
    case 0x2F: r.es = dos_dta(); r.bx = 0; return;
    case 0x30: r.ax = 0x0005; r.bx = 0; r.cx = 0; return;  // DOS 5.0
    case 0x3B: change_dir(r); return;
    case 0x3C: dos_create(r); return;
    case 0x3D: dos_open(r); return;
    case 0x3E: dos_close(r); return;
    case 0x3F: dos_read(r); return;
    case 0x40: dos_write(r); return;
    case 0x41: dos_delete(r); return;
    case 0x42: dos_seek(r); return;
    case 0x47: get_dir(r); return;
    case 0x4B: pc_exec_int(r); return;
    case 0x4E: dos_find_first(r); return;
    case 0x4F: dos_find_next(r); return;
    case 0x54: r.set_al(0); return;  // verify off
    case 0x56: dos_rename(r); return;
    default: return;
    }
}

bool pc_dos_init(const PcConfig& config, std::string& error) {
    reset_state();
    dos_files_reset_test_switches();
    dos_link_reset_test_switches();
    auto get = [&config](const char* name) -> const char* {
        return config.getenv ? config.getenv(name) : std::getenv(name);
    };
    // Relative mappings are taken from the folder frakt was started in.
    std::string base = config.start_dir.empty() ? host_cwd() : config.start_dir;
    if (base[0] != '/') base = host_cwd() + "/" + base;
    for (int d = 0; d < DOS_DRIVES; ++d) {
        char letter = static_cast<char>('A' + d);
        std::string var = std::string("FRAKT_DRIVE_") + letter;
        const char* value = get(var.c_str());
        std::string folder = value ? value : "";
        DosDrive& drive = g_drives[d];
        drive.diskette = d < 2;
        if (folder.empty()) {
            if (d == 2) {
                folder = base;
            } else if (!drive.diskette) {
                continue;
            }
        }
        drive.present = true;
        if (folder.empty()) continue;  // an empty diskette drive
        if (folder[0] != '/') folder = base + "/" + folder;
        drive.host = folder;
        struct stat sb;
        bool exists = ::stat(folder.c_str(), &sb) == 0;
        const std::string who = value && *value ? var + "=" + value : std::string("the start folder ") + folder;
        if (exists && !S_ISDIR(sb.st_mode)) {
            error = who + ": not a folder (a drive must be mapped to a folder)";
            reset_state();
            return false;
        }
        if (drive.diskette) continue;  // opened at every access; may be missing
        if (!exists) {
            error = who + ": no such folder (drives C: to Z: must be mapped to existing folders)";
            reset_state();
            return false;
        }
        drive.root.reset(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!drive.root) {
            error = who + ": cannot open the folder: " + std::strerror(errno);
            reset_state();
            return false;
        }
    }
    // The drives' confinement needs the kernel's beneath-only resolution.
    DosFd probe(dos_open_beneath(g_drives[2].root.get(), "", O_PATH | O_DIRECTORY));
    if (!probe && errno == ENOSYS) {
        error = "the kernel has no openat2 (Linux 5.6 or later is needed to confine the DOS drives)";
        reset_state();
        return false;
    }
    return true;
}

void pc_dos_shutdown() { reset_state(); }

void pc_set_crit_handler(PcCritHandler handler) { g_crit_handler = handler; }
PcCritHandler pc_get_crit_handler() { return g_crit_handler; }

void pc_dos_raise_crit_next(uint16_t ax, uint16_t di) {
    g_crit_pending = true;
    g_crit_ax = ax;
    g_crit_di = di;
}

bool pc_dos_current_host_dir(std::string& out) {
    DosDrive& d = g_drives[g_current];
    if (!d.present) return false;
    DosFd owned;
    int root = d.root.get();
    if (d.diskette) {
        if (d.host.empty()) return false;
        owned.reset(::open(d.host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!owned) return false;
        root = owned.get();
    }
    std::string rel;
    bool gone = false;
    if (dos_cwd_check(g_current, root, rel, gone) || gone) return false;
    out = rel.empty() ? d.host : d.host + "/" + rel;
    return true;
}

}  // namespace frakt
