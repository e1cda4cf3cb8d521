// Inside the emulated DOS: how its files (dos.cpp dispatch and drives,
// dos_names.cpp names and aliases, dos_folders.cpp the names of each host
// folder, dos_host.cpp confined host access,
// dos_find.cpp directory search, dos_files.cpp handles and rename,
// dos_replace.cpp replacing files, dos_link.cpp names given through a
// descriptor) meet.
// Only the dos*.cpp files and stream.cpp include this.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/internal.h"

namespace frakt {

// ------------------------------------------------------------ DOS error codes
constexpr uint16_t DOS_OK = 0;
constexpr uint16_t DOS_EINVFN = 0x01;  // invalid function
constexpr uint16_t DOS_ENOENT = 0x02;  // file not found
constexpr uint16_t DOS_ENOPATH = 0x03;  // path not found
constexpr uint16_t DOS_EMFILE = 0x04;  // too many open files
constexpr uint16_t DOS_EACCES = 0x05;  // access denied
constexpr uint16_t DOS_EBADF = 0x06;  // invalid handle
constexpr uint16_t DOS_EACCODE = 0x0C;  // invalid access code
constexpr uint16_t DOS_EDRIVE = 0x0F;  // invalid drive
constexpr uint16_t DOS_EXDEV = 0x11;  // not same device
constexpr uint16_t DOS_ENMFILE = 0x12;  // no more files
constexpr uint16_t DOS_ECRITFAIL = 0x53;  // failed on the critical-error handler's answer

// Critical-error codes (low byte of DI).
enum : uint8_t {
    CRIT_WRITE_PROTECT = 0x00,
    CRIT_NOT_READY = 0x02,
    CRIT_WRITE_FAULT = 0x0A,
    CRIT_READ_FAULT = 0x0B,
    CRIT_GENERAL = 0x0C,
};

constexpr int DOS_DRIVES = 26;
constexpr std::size_t DOS_PATH_MAX = 127;   // longest ASCIIZ path a call accepts
constexpr std::size_t DOS_DIR_MAX = 64;     // "\A\B..." of a directory, leading backslash included

// ------------------------------------------------------------ host descriptor
// An owned host file descriptor.
class DosFd {
public:
    DosFd() = default;
    explicit DosFd(int fd) : fd_(fd) {}
    DosFd(DosFd&& o) noexcept : fd_(o.release()) {}
    DosFd& operator=(DosFd&& o) noexcept;
    DosFd(const DosFd&) = delete;
    DosFd& operator=(const DosFd&) = delete;
    ~DosFd() { reset(); }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() { int f = fd_; fd_ = -1; return f; }
    void reset(int fd = -1);
private:
    int fd_ = -1;
};

// ------------------------------------------------------------ names (dos_names.cpp)
// Code page 437 case mapping as DOS applies it to names.
uint8_t dos_upcase(uint8_t c);
uint8_t dos_lowcase(uint8_t c);
// True when c may stand in an 8.3 name (after upper-casing).
bool dos_name_char(uint8_t c);
// Upper-cases and checks one name component ("NAME.EXT", 1..8 + 0..3, or
// with wildcards * and ? when allowed). "." and ".." are not names. Writes the
// upper-case form into out.
bool dos_parse_name(std::string_view in, bool wildcards, std::string& out);
// The 11-byte blank-padded form of a name or pattern ("*" fills its field
// with "?"); "." and ".." keep their dots in the name field.
std::string dos_fcb_form(std::string_view name);
// Whether an 11-byte name matches an 11-byte pattern ("?" matches anything,
// blanks too).
bool dos_fcb_match(std::string_view fcb_name, std::string_view fcb_pattern);
// Whether a name (any case, any extension) names one of DOS's devices: CON,
// PRN, AUX, NUL, COM1-COM4, LPT1-LPT3. Such a name never stands for a file.
bool dos_is_device(std::string_view name);
// The host name a new DOS name gets: lower case, UTF-8.
std::string dos_host_name_for(std::string_view dos_name);

// The DOS name a host name stands for by itself, or "" when it needs an
// alias (not all code page 437, not a valid 8.3 name as it stands).
std::string dos_own_name(const std::string& host);
// The cleaned-up stem (1..8) and extension (0..3) an alias is made from.
void dos_alias_basis(const std::string& host, std::string& stem, std::string& ext);
// The n-th alias of a stem and extension: "STEM~n.EXT", the stem cut so that
// the whole stays within 8 characters.
std::string dos_alias_name(const std::string& stem, const std::string& ext, unsigned n);

// ------------------------------------------------------------ folder names (dos_folders.cpp)
// The DOS names of the host names of one folder (identified by device and
// inode), kept for the run. Host names seen for the first time get their
// names in sorted order, valid names before aliases (the lowest free
// "~n"); a name keeps its DOS name while it exists, and a name that goes
// keeps it for the rest of the run (it is never handed to another host name
// as an alias). Names starting with "." are left out.
//
// A folder's map is read from the folder once and then kept: the DOS's own
// changes bring it up to date (dos_folder_before/after around each), and a
// folder changed by anyone else is read again. That is told by the folder's
// status: modification and status-change times to the nanosecond and size
// (a change of entries moves them; the status-change time cannot be set
// back), taken after each change of the DOS's own.
struct DosFolder;
struct DosNamed {
    std::string host;
    uint8_t type;  // the entry's kind as the folder told it (DT_REG, DT_DIR, ...; DT_UNKNOWN)
};
using DosNamedRef = const std::pair<const std::string, DosNamed>*;  // first: the DOS name
// The map of the folder open as dirfd, up to date. `listing`: also read the
// folder again when its last change was so recent, when it was last read,
// that a change in the same clock tick could have been missed. 0, or the
// errno of reading it.
int dos_folder_names(int dirfd, bool listing, DosFolder*& out);
// The host name and type of a DOS name in the folder, or null.
const DosNamed* dos_folder_host(const DosFolder& folder, const std::string& dos);
// Every entry, in DOS-name order; valid until the map changes.
const std::vector<DosNamedRef>& dos_folder_entries(DosFolder& folder);
// The hidden names of the folder that start with prefix.
std::vector<std::string> dos_folder_hidden(const DosFolder& folder, const std::string& prefix);
// Around a change the DOS makes in a folder: the folder's status before it,
// then what the change removed and added (host names; "" for none). A map
// that did not match the folder before the change is read again next time.
struct DosFolderChange {
    uint64_t dev = 0, ino = 0;
    int64_t stamp[5] = {};
    bool ok = false;
};
DosFolderChange dos_folder_before(int dirfd);
void dos_folder_after(const DosFolderChange& change, int dirfd, const std::string& removed,
                      const std::string& added, uint8_t added_type);
void dos_folders_reset();

// ------------------------------------------------------------ host access (dos_host.cpp)
// Opens rel (a host path below root made of host names, "" for root itself)
// with the kernel's beneath-only resolution. Returns the descriptor or -1 with
// errno set.
int dos_open_beneath(int root, const std::string& rel, int flags, unsigned mode = 0);
// The host names in a directory (not "." and ".."), or errno.
int dos_read_host_dir(int dirfd, std::vector<std::string>& names);
// What a host name in a directory is, following links only while they stay
// below root. Other kinds (devices, pipes, sockets, links leading out or
// nowhere) are Hidden.
enum class DosKind : uint8_t { Missing, File, Dir, Hidden };
struct DosStat {
    DosKind kind = DosKind::Missing;
    uint64_t size = 0;
    std::time_t mtime = 0;
};
DosStat dos_stat_beneath(int root, const std::string& rel);
std::string dos_join(const std::string& rel, const std::string& name);

// Which folder a folder is: device and inode, and where the kernel tells
// it the birth time (an inode number freed by a removed folder may come
// again at once).
struct DosFolderId {
    uint64_t dev = 0, ino = 0;
    int64_t born_sec = 0, born_nsec = 0;
    bool born = false;
    bool operator==(const DosFolderId&) const = default;
};
// The identity of the folder rel below root; all zero when it cannot be
// opened.
DosFolderId dos_folder_id(int root, const std::string& rel);

// ------------------------------------------------------------ drives (dos.cpp)
struct DosDrive {
    bool present = false;   // a drive letter the program may select
    bool diskette = false;  // A: and B: (not ready while their folder is missing)
    std::string host;       // absolute host folder; empty: nothing in the drive
    DosFd root;             // fixed drives: opened at start
    std::vector<std::string> cwd;  // DOS names of the current directory
    // The very folder made current (none for the root): a call on the
    // current directory fails while its names lead elsewhere.
    DosFolderId cwd_id;
};
DosDrive& dos_drive(int drive);
int dos_current_drive();

// How a device fault is described to the critical-error handler.
enum class DosArea : uint8_t { Directory = 2, Data = 3 };

// Starts a DOS call that touches a device: a critical error queued by the
// test hook is raised here. DOS_OK, or DOS_ECRITFAIL when it was failed.
uint16_t dos_device_call();
// Asks the critical-error handler about a failing device: true to retry.
bool dos_crit(int drive, uint8_t code, bool write, DosArea area);
// The critical-error code for a host errno, or -1 when it is not a fault of
// the device (then the call fails with an ordinary DOS error).
int dos_crit_code(int err, bool write, DosArea area);
// Puts the test switches of the file functions back (pc_init).
void dos_files_reset_test_switches();

// A descriptor of the drive's folder (O_PATH), asking the critical-error
// handler while a diskette drive is not ready. The descriptor is borrowed for
// fixed drives and owned for diskettes; use the DosFd's get().
uint16_t dos_drive_root(int drive, bool write, DosArea area, DosFd& owned, int& root);

// Walks the current directory of a drive on the host and gives its host path
// below root; `gone` when its names no longer lead to the folder made
// current (removed, renamed, another in its place). 0, or the errno of a
// device fault.
int dos_cwd_check(int drive, int root, std::string& rel, bool& gone);
// The drive a path names (its letter, or the current drive); -1 for an
// invalid drive.
int dos_path_drive(const char* path);

// A name resolved on a drive.
struct DosPath {
    int drive = 0;
    std::vector<std::string> dos;  // DOS names of the directories, from the root
    std::string rel;               // host path of that directory below the root
    std::string name;              // last component (DOS form; may hold wildcards), "" for a directory
    std::string host_name;         // its host name when it exists
    DosStat stat;                  // what the last component is (Missing if not found)
    int root = -1;                 // the drive's folder
    DosFd owned_root;              // holds root for diskettes
};
enum class DosWant : uint8_t {
    Dir,        // the whole path names a directory (trailing "\" allowed)
    File,       // directory + one plain name
    Pattern,    // directory + one name with wildcards
};
// Parses a DOS path (from a program buffer, at most DOS_PATH_MAX bytes before
// its terminator), resolves its directories on the host and looks up the last
// component. A relative path that passes through the current directory
// fails with 3 while the current directory's names lead to another folder
// than the one made current. Returns DOS_OK or a DOS error code (3 for a bad
// or missing directory, 2 for a bad name, 0Fh for an invalid drive, 53h for
// a failed critical error).
uint16_t dos_resolve(const char* path, DosWant want, bool write, DosArea area, DosPath& out);
// Opens the folders of two resolved paths (O_PATH), for a call that moves a
// name from one to the other. 0, or the errno of the first that failed.
int dos_open_folders(const DosPath& from, const DosPath& to, DosFd& from_dir, DosFd& to_dir);
// Looks up one DOS name in a host directory below root: its host name and
// kind. An errno for the directory itself; 0 otherwise (out.kind Missing when
// there is no such name).
int dos_lookup(int root, const std::string& rel, const std::string& dos_name, std::string& host_name,
               DosStat& out);
// Reads the entries of a host directory that match an 11-byte pattern, with
// their kinds: files, and folders when `dirs` (Hidden ones left out), at
// most max of them. The kind of a plain file or folder comes from the
// folder's map and its size and time are read when needed (dos_list_stat, on
// the folder's descriptor that dos_list leaves in dir); links are followed
// at once.
struct DosListed {
    std::string dos;
    std::string host;
    DosStat stat;
    bool known = false;  // stat holds size and time
};
int dos_list(int root, const std::string& rel, const std::string& fcb_pattern, bool dirs, std::size_t max,
             std::vector<DosListed>& out, DosFd& dir);
// Completes a listed entry; false when it is no longer a plain file or
// folder of the kind listed.
bool dos_list_stat(int dirfd, DosListed& entry);
// The "\A\B" form of a directory list ("\" for the root).
std::string dos_dir_string(const std::vector<std::string>& dos);

// ------------------------------------------------------------ services
void dos_find_first(Regs& r);   // 4Eh  dos_find.cpp
void dos_find_next(Regs& r);    // 4Fh
void dos_find_reset();
void dos_set_dta(uint8_t* dta);
uint8_t* dos_dta();

void dos_create(Regs& r);       // 3Ch  dos_files.cpp
void dos_open(Regs& r);         // 3Dh
void dos_close(Regs& r);        // 3Eh
void dos_read(Regs& r);         // 3Fh
void dos_write(Regs& r);        // 40h
void dos_delete(Regs& r);       // 41h
void dos_seek(Regs& r);         // 42h
void dos_rename(Regs& r);       // 56h
void dos_files_reset();         // closes every handle
// What to do after a host failure: true to try again (the critical-error
// handler said retry), false with the DOS error in *code otherwise.
bool dos_retry_after(int err, int drive, bool write, DosArea area, uint16_t* code);
// Renames without ever replacing: RENAME_NOREPLACE, or on a file system that
// refuses the flag (files only) a new link and the removal of the old one.
// 0 or errno (EEXIST when new_name is taken).
int dos_rename_noreplace(int old_dir, const std::string& old_name, int new_dir, const std::string& new_name,
                         bool is_file);

// ------------------------------------------------------------ names through a descriptor (dos_link.cpp)
// Whether new files can be made without a name (O_TMPFILE) here, to be
// named by dos_link_fd once complete; never in the browser.
bool dos_unnamed_files();
// Such a file in the folder dir (an O_PATH descriptor will do), read and
// write; -1 with errno when the file system or the host cannot.
int dos_open_unnamed(int dir);
// Gives the file open as fd the name `name` in dir: a hard link from the
// descriptor (AT_EMPTY_PATH where the process may, else through
// /proc/self/fd). Never over an existing name (EEXIST), never a folder.
// 0, EOPNOTSUPP where the file system has no hard links or the descriptor
// cannot be linked, or another errno.
int dos_link_fd(int fd, int dir, const std::string& name);
// Whether the folder keeps every name it holds (append-only or immutable):
// nothing can be renamed away or removed there. False where the file system
// keeps no such flags.
bool dos_folder_keeps_names(int dirfd);
// Renames a plain file, and nothing else, to a free name on the same drive
// (pc_frename). DOS_OK or a DOS error.
uint16_t dos_rename_file(const char* from, const char* to);
void dos_link_reset_test_switches();

// A new file written under a hidden name that takes the place of another
// when its handle is closed (dos_replace.cpp).
struct DosPending {
    DosFd dir;              // the folder (O_PATH)
    std::string temp;       // the hidden host name being written; "" while it has none (unnamed)
    std::string target;     // the host name it takes the place of
    bool target_exists = false;  // a file or link stands there (replaced); else the name is taken anew
    struct stat target_was {};   // which one: its device, inode and status-change time tell
    bool failed = false;    // a write went in short or failed
};
// Creates the new file for the DOS name path (read and write) and gives it a
// handle. DOS_OK, or a DOS error.
uint16_t dos_create_replacing(const char* path, uint16_t& handle);
// At close, with the file (fd) still open and locked: puts the new file in
// place, or (after a failed write, or when that fails) removes it and the
// file it was to replace. DOS_OK or an error.
uint16_t dos_pending_finish(DosPending& pending, int fd);
// Removes the new file without putting it anywhere (the handles are reset).
void dos_pending_abandon(DosPending& pending);
// A handle for a new file (dos_files.cpp): the handle, or -1 when none is free.
int dos_handle_install(DosFd fd, int drive, std::unique_ptr<DosPending> pending);
bool dos_handle_free();  // whether a new file could get a handle

// Streams (stream.cpp): flushes and frees every open stream.
void dos_streams_close_all();

// Result helpers.
inline void dos_fail(Regs& r, uint16_t code) { r.ax = code; r.carry = true; }
inline void dos_ok(Regs& r) { r.carry = false; }

}  // namespace frakt
