// DOS load-and-execute (21h 4Bh), the child's return code (21h 4Dh) and the
// standard library's command-processor call built on them. The programs are
// host programs: COMSPEC names the host's shell, which runs on the PC's text
// screen in a pseudo-terminal.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pc/exec/exec.h"
#include "pc/internal.h"
#include "frakt/base/cp437.h"

namespace frakt {

namespace {

constexpr std::size_t kTailMax = 128;  // length byte, text, carriage return

uint8_t g_last_code = 0;
uint8_t g_last_kind = 0;  // 0 ended normally, 1 ended by a signal

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool is_executable_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A name with a slash is a path (relative ones to frakt's folder, not the
// shell's); a bare name is looked up along PATH.
std::string resolve_program(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        if (name[0] == '/') return name;
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd)) return std::string(cwd) + "/" + name;
        return name;
    }
    const char* path = pc_getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    for (;;) {
        std::size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (is_executable_file(candidate)) return candidate;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return name;  // not found: the start fails with "no such program"
}

std::vector<std::string> child_environment(const std::string& cwd) {
    std::vector<std::string> env;
    for (const std::string& e : pc_env_entries()) {
        // The emulated terminal has its own type and size, and the program
        // its own folder.
        bool replaced = false;
        for (const char* name : {"TERM=", "COLUMNS=", "LINES=", "PWD=", "OLDPWD="})
            replaced = replaced || e.rfind(name, 0) == 0;
        if (!replaced) env.push_back(e);
    }
    env.emplace_back("TERM=xterm-256color");
    if (!cwd.empty()) env.push_back("PWD=" + cwd);
    return env;
}

uint16_t dos_error_for(int error) {
    switch (error) {
    case ENOENT: case ENOTDIR: case ENAMETOOLONG: case ELOOP: return 2;
    case ENOMEM: case E2BIG: case EAGAIN: return 8;
    case ENOEXEC: return 11;
    default: return 5;
    }
}

void exec_program(Regs& r) {
    if (r.al() != 0x00 || !r.ds || !r.es) {
        r.carry = true;
        r.ax = 1;
        return;
    }
    const char* name = static_cast<const char*>(r.ds) + r.dx;
    const auto* block = reinterpret_cast<const PcExecBlock*>(static_cast<const uint8_t*>(r.es) + r.bx);
    std::string tail;
    if (block->tail) {
        std::size_t n = block->tail[0];
        if (n > kTailMax - 2) n = kTailMax - 2;
        const char* text = reinterpret_cast<const char*>(block->tail + 1);
        std::size_t len = 0;
        while (len < n && text[len] != '\r') ++len;
        tail = cp437_to_utf8(std::string_view(text, len));
    }
    if (name[0] == 0) {
        r.carry = true;
        r.ax = 2;
        return;
    }

    std::string program = resolve_program(name);
    PcExecArgs args = pc_exec_args_for_tail(name, tail);
    std::string cwd;
    struct stat st {};
    if (!pc_dos_current_host_dir(cwd) || ::stat(cwd.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        cwd.clear();  // no folder for the current drive: the shell starts in frakt's

    PcShellResult result = pc_shell_run(program, args.argv, child_environment(cwd), cwd);
    if (!result.started) {
        r.carry = true;
        r.ax = dos_error_for(result.error);
        return;
    }
    g_last_code = static_cast<uint8_t>(result.exit_code);
    g_last_kind = result.signalled ? 1 : 0;
    r.carry = false;
}

}  // namespace

PcExecArgs pc_exec_args_for_tail(const std::string& program, const std::string& tail_text) {
    PcExecArgs a;
    a.argv.push_back(program);
    std::string t = trim(tail_text);
    if (t.size() >= 2 && (t[0] == '/' || t[0] == '-') && (t[1] == 'c' || t[1] == 'C') &&
        (t.size() == 2 || t[2] == ' ' || t[2] == '\t')) {
        std::string line = trim(t.substr(2));
        std::string l = lower(line);
        if (l == "command" || l == "command.com") {
            // A second command processor: the shell itself, interactive.
            a.interactive = true;
            return a;
        }
        a.argv.emplace_back("-c");
        a.argv.push_back(line);
        return a;
    }
    if (t.empty()) {
        a.interactive = true;
        return a;
    }
    std::size_t i = 0;
    while (i < t.size()) {
        std::size_t b = t.find_first_not_of(" \t", i);
        if (b == std::string::npos) break;
        std::size_t e = t.find_first_of(" \t", b);
        a.argv.push_back(t.substr(b, e == std::string::npos ? std::string::npos : e - b));
        i = e == std::string::npos ? t.size() : e;
    }
    return a;
}

void pc_exec_int(Regs& r) {
    switch (r.ah()) {
    case 0x4B: exec_program(r); return;
    case 0x4D:
        r.ax = static_cast<uint16_t>((g_last_kind << 8) | g_last_code);
        r.carry = false;
        return;
    default: return;
    }
}

int pc_system(const char* line) {
    const char* comspec = pc_getenv("COMSPEC");
    bool have_processor = comspec && *comspec;
    // As in C: a null line asks whether there is a command processor at all.
    if (!line) return have_processor ? 1 : 0;
    if (!have_processor) return -1;
    // The tail: its length, the switch character, "c ", the line and a
    // carriage return, in at most 128 bytes.
    std::size_t text_len = 3 + std::strlen(line);
    if (1 + text_len + 1 > kTailMax) return -1;
    auto* tail = static_cast<uint8_t*>(pc_malloc(kTailMax));
    if (!tail) return -1;
    tail[0] = static_cast<uint8_t>(text_len);
    std::memcpy(tail + 1, "/c ", 3);
    std::memcpy(tail + 4, line, text_len - 3);
    tail[1 + text_len] = '\r';

    PcExecBlock block;
    block.tail = tail;
    Regs r;
    r.ax = 0x4B00;
    r.ds = const_cast<char*>(comspec);
    r.dx = 0;
    r.es = &block;
    r.bx = 0;
    pc_int(0x21, r);
    pc_free(tail);
    if (r.carry) return -1;
    // The code as 21h 4Dh reports it (asked directly: only this service
    // keeps it).
    Regs c;
    c.ax = 0x4D00;
    pc_exec_int(c);
    return c.al();
}

}  // namespace frakt
