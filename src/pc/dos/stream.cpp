// The C library's buffered binary streams, built as a DOS C library builds
// them: on the DOS handle functions of interrupt 21h, so that names resolve
// on the DOS drives and a failing device reaches the critical-error handler.
// The stream records come from the host's heap, not the program's: the
// program's heap counts only what the program allocates itself.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "pc/dos/dos.h"

namespace frakt {

struct PcFile {
    enum class State : uint8_t { Idle, Reading, Writing };
    uint16_t handle = 0;
    bool can_read = false, can_write = false, append = false;
    bool write_failed = false;
    State state = State::Idle;
    // Reading: buf[pos, len) is read ahead; writing: buf[0, len) waits.
    std::size_t pos = 0, len = 0;
    PcFile* prev = nullptr;
    PcFile* next = nullptr;
    // A picture (64,001 bytes) goes out in two DOS calls. Data of a call at
    // least this large goes straight to DOS, so a short write (a full disk)
    // still shows in that call's count.
    uint8_t buf[32 * 1024];
};

namespace {

constexpr std::size_t BUF = sizeof(PcFile::buf);
constexpr std::size_t CHUNK = 0xFE00;  // the most one DOS call moves here

PcFile* g_open = nullptr;

bool call(Regs& r) {
    pc_int(0x21, r);
    return !r.carry;
}

bool seek(PcFile* f, int32_t offset, uint8_t origin) {
    Regs r;
    r.set_ah(0x42);
    r.set_al(origin);
    r.bx = f->handle;
    r.cx = static_cast<uint16_t>(static_cast<uint32_t>(offset) >> 16);
    r.dx = static_cast<uint16_t>(offset);
    return call(r);
}

// Reads until n bytes, the end of the file or an error.
std::size_t read_in(PcFile* f, uint8_t* p, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        std::size_t want = std::min(n - done, CHUNK);
        Regs r;
        r.set_ah(0x3F);
        r.bx = f->handle;
        r.cx = static_cast<uint16_t>(want);
        r.ds = p + done;
        if (!call(r)) break;
        done += r.ax;
        if (r.ax < want) break;
    }
    return done;
}

// Writes until n bytes or a short write (a full disk) or an error.
std::size_t write_out(PcFile* f, const uint8_t* p, std::size_t n) {
    if (f->append && !seek(f, 0, 2)) return 0;
    std::size_t done = 0;
    while (done < n) {
        std::size_t want = std::min(n - done, CHUNK);
        Regs r;
        r.set_ah(0x40);
        r.bx = f->handle;
        r.cx = static_cast<uint16_t>(want);
        r.ds = const_cast<uint8_t*>(p + done);
        if (!call(r)) break;
        done += r.ax;
        if (r.ax < want) break;
    }
    return done;
}

bool flush(PcFile* f) {
    if (f->state == PcFile::State::Writing && f->len) {
        std::size_t have = f->len;
        f->len = 0;
        if (write_out(f, f->buf, have) < have) f->write_failed = true;
    }
    f->state = PcFile::State::Idle;
    return !f->write_failed;
}

// Before writing after reading: the handle's position goes back to where the
// reader is, and the read-ahead is dropped.
void drop_read_ahead(PcFile* f) {
    if (f->pos < f->len) seek(f, -static_cast<int32_t>(f->len - f->pos), 1);
    f->pos = f->len = 0;
    f->state = PcFile::State::Idle;
}

bool open_handle(const char* name, char kind, bool plus, uint16_t& handle) {
    Regs r;
    r.ds = const_cast<char*>(name);
    if (kind == 'w') {
        r.set_ah(0x3C);
        r.cx = 0;
    } else {
        r.set_ah(0x3D);
        r.set_al(plus ? 2 : kind == 'a' ? 1 : 0);
    }
    bool ok = call(r);
    if (!ok && kind == 'a' && r.ax == DOS_ENOENT) {
        r = Regs{};
        r.ds = const_cast<char*>(name);
        r.set_ah(0x3C);
        ok = call(r);
    }
    if (ok) handle = r.ax;
    return ok;
}

void close_handle(uint16_t handle, bool& ok) {
    Regs r;
    r.set_ah(0x3E);
    r.bx = handle;
    if (!call(r)) ok = false;
}

PcFile* make_stream(uint16_t handle, bool can_read, bool can_write, bool append) {
    PcFile* f = new (std::nothrow) PcFile;
    if (!f) {
        bool ok = true;
        close_handle(handle, ok);
        return nullptr;
    }
    f->handle = handle;
    f->can_read = can_read;
    f->can_write = can_write;
    f->append = append;
    f->next = g_open;
    if (g_open) g_open->prev = f;
    g_open = f;
    return f;
}

}  // namespace

PcFile* pc_fopen(const char* name, const char* mode) {
    if (!name || !mode) return nullptr;
    char kind = mode[0];
    if (kind != 'r' && kind != 'w' && kind != 'a') return nullptr;
    bool plus = false, binary = false, text = false;
    for (const char* m = mode + 1; *m; ++m) {
        bool* seen = *m == '+' ? &plus : *m == 'b' ? &binary : *m == 't' ? &text : nullptr;
        if (!seen || *seen) return nullptr;
        *seen = true;
    }
    uint16_t handle = 0;
    if (!open_handle(name, kind, plus, handle)) return nullptr;
    return make_stream(handle, kind == 'r' || plus, kind != 'r' || plus, kind == 'a');
}

PcFile* pc_freplace(const char* name) {
    if (!name) return nullptr;
    uint16_t handle = 0;
    if (dos_create_replacing(name, handle) != DOS_OK) return nullptr;
    return make_stream(handle, true, true, false);
}

std::size_t pc_fread(void* buffer, std::size_t size, std::size_t count, PcFile* f) {
    if (!f || !buffer || !size || !count || !f->can_read) return 0;
    if (count > SIZE_MAX / size) count = SIZE_MAX / size;
    std::size_t total = size * count;
    if (f->state == PcFile::State::Writing && !flush(f)) return 0;
    f->state = PcFile::State::Reading;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < total) {
        if (f->pos < f->len) {
            std::size_t n = std::min(f->len - f->pos, total - done);
            std::memcpy(out + done, f->buf + f->pos, n);
            f->pos += n;
            done += n;
            continue;
        }
        if (total - done >= BUF) {
            std::size_t want = total - done;
            std::size_t got = read_in(f, out + done, want);
            done += got;
            if (got < want) break;
            continue;
        }
        f->pos = 0;
        f->len = read_in(f, f->buf, BUF);
        if (f->len == 0) break;
    }
    return done / size;
}

std::size_t pc_fwrite(const void* buffer, std::size_t size, std::size_t count, PcFile* f) {
    if (!f || !buffer || !size || !count || !f->can_write || f->write_failed) return 0;
    if (count > SIZE_MAX / size) count = SIZE_MAX / size;
    std::size_t total = size * count;
    if (f->state == PcFile::State::Reading) drop_read_ahead(f);
    f->state = PcFile::State::Writing;
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    std::size_t done = 0;
    std::size_t mine = 0;  // bytes of this call waiting in the buffer
    while (done < total) {
        if (f->len == 0 && total - done >= BUF) {
            std::size_t want = total - done;
            std::size_t put = write_out(f, in + done, want);
            done += put;
            if (put < want) {
                f->write_failed = true;
                break;
            }
            continue;
        }
        std::size_t n = std::min(BUF - f->len, total - done);
        std::memcpy(f->buf + f->len, in + done, n);
        f->len += n;
        done += n;
        mine += n;
        if (f->len == BUF) {
            std::size_t have = f->len;
            f->len = 0;
            std::size_t put = write_out(f, f->buf, have);
            if (put < have) {
                done -= std::min(have - put, mine);
                f->write_failed = true;
                break;
            }
            mine = 0;
        }
    }
    return done / size;
}

int pc_fclose(PcFile* f) {
    if (!f) return -1;
    bool ok = flush(f);
    close_handle(f->handle, ok);
    if (f->prev) f->prev->next = f->next;
    else g_open = f->next;
    if (f->next) f->next->prev = f->prev;
    delete f;
    return ok ? 0 : -1;
}

void dos_streams_close_all() {
    while (g_open) pc_fclose(g_open);
}

}  // namespace frakt
