// Printer BIOS (interrupt 17h). LPT1..LPT3 may be mapped by FRAKT_LPT1..3 to
// host files; the bytes printed are appended to them. The file is opened at
// the port's first use, so a mapped printer that never prints leaves nothing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "pc/internal.h"

namespace frakt {

namespace {

// Status bits as the printer adapter reports them.
constexpr uint8_t kTimeOut = 0x01;
constexpr uint8_t kIoError = 0x08;
constexpr uint8_t kSelected = 0x10;
constexpr uint8_t kNotBusy = 0x80;
constexpr uint8_t kReady = kNotBusy | kSelected;

struct Port {
    std::string path;  // empty: nothing attached
    int fd = -1;
};
Port g_ports[3];

void close_ports() {
    for (Port& p : g_ports) {
        if (p.fd >= 0) ::close(p.fd);
        p.fd = -1;
        p.path.clear();
    }
}

bool folder_exists(const std::string& path, std::string& folder) {
    std::size_t slash = path.find_last_of('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The status of a port, opening its file if needed.
uint8_t ready_or_error(Port& p) {
    if (p.path.empty()) return kTimeOut;
    if (p.fd < 0) {
        p.fd = ::open(p.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (p.fd < 0) return kIoError | kSelected;
    }
    return kReady;
}

uint8_t print(Port& p, uint8_t byte) {
    uint8_t status = ready_or_error(p);
    if (status != kReady) return status;
    for (;;) {
        ssize_t n = ::write(p.fd, &byte, 1);
        if (n == 1) return kReady;
        if (n < 0 && errno == EINTR) continue;
        return kIoError | kSelected;
    }
}

}  // namespace

void pc_printer_int(Regs& r) {
    const uint8_t fn = r.ah();
    if (fn > 0x02) return;
    if (r.dx >= 3) {
        r.set_ah(kTimeOut);
        return;
    }
    Port& p = g_ports[r.dx];
    switch (fn) {
    case 0x00: r.set_ah(print(p, r.al())); break;
    case 0x01: r.set_ah(ready_or_error(p)); break;
    default: r.set_ah(ready_or_error(p)); break;
    }
}

bool pc_printer_init(const PcConfig& config, std::string& error) {
    close_ports();
    for (int i = 0; i < 3; ++i) {
        std::string name = "FRAKT_LPT" + std::to_string(i + 1);
        const char* value = config.getenv ? config.getenv(name.c_str()) : ::getenv(name.c_str());
        if (!value || !*value) continue;
        std::string path = value;
        std::string folder;
        if (!folder_exists(path, folder)) {
            error = name + "=" + path + ": the folder " + folder + " does not exist";
            close_ports();
            return false;
        }
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            error = name + "=" + path + ": is a folder, not a file";
            close_ports();
            return false;
        }
        g_ports[i].path = path;
    }
    return true;
}

}  // namespace frakt
