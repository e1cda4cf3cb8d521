// The DOS environment: the host's environment as the PC sees it through
// PcConfig.getenv, with COMSPEC naming the command processor. Programs run by
// 21h 4Bh receive it.
#include <cstdlib>
#include <cstring>
#include <set>

#include "pc/exec/exec.h"
#include "pc/internal.h"

extern char** environ;

namespace frakt {

namespace {

std::vector<std::string> g_env;  // "NAME=value", COMSPEC first

// Names looked up even when the host's own environment lacks them, so that
// an environment given to the PC (tests, an embedding front end) reaches the
// shell with its usual settings.
constexpr const char* kWellKnown[] = {
    "PATH", "HOME", "USER", "LOGNAME", "SHELL", "LANG", "LC_ALL", "LC_CTYPE", "LC_MESSAGES",
    "TZ", "TMPDIR", "PS1", "PS2", "ENV", "HISTFILE",
};

}  // namespace

bool pc_env_init(const PcConfig& config, std::string&) {
    g_env.clear();
    auto get = [&](const char* name) -> const char* {
        return config.getenv ? config.getenv(name) : std::getenv(name);
    };

    const char* comspec = get("COMSPEC");
    if (!comspec) {
        const char* shell = get("SHELL");
        comspec = (shell && *shell) ? shell : "/bin/sh";
    }
    if (*comspec) g_env.push_back(std::string("COMSPEC=") + comspec);

    std::set<std::string> seen{"COMSPEC"};
    auto add = [&](const std::string& name) {
        if (name.empty() || !seen.insert(name).second) return;
        const char* value = get(name.c_str());
        if (value) g_env.push_back(name + "=" + value);
    };
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq) add(std::string(*e, static_cast<std::size_t>(eq - *e)));
    }
    for (const char* name : kWellKnown) add(name);
    return true;
}

const char* pc_getenv(const char* name) {
    if (!name || !*name || std::strchr(name, '=')) return nullptr;
    std::size_t n = std::strlen(name);
    for (const std::string& e : g_env)
        if (e.size() > n && e[n] == '=' && e.compare(0, n, name) == 0) return e.c_str() + n + 1;
    return nullptr;
}

const std::vector<std::string>& pc_env_entries() { return g_env; }

}  // namespace frakt
