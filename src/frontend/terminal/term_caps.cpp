// The terminal's capabilities: the environment, the queries, their answers.
#include "frontend/terminal/term_caps.h"

#include <cstring>
#include <vector>

namespace frakt {

namespace {

bool env_is(const std::function<const char*(const char*)>& getenv, const char* name, const char* value) {
    const char* v = getenv(name);
    return v && std::strcmp(v, value) == 0;
}

std::vector<std::string> split(const std::string& s, const char* seps) {
    std::vector<std::string> out(1);
    for (char c : s) {
        if (std::strchr(seps, c)) out.emplace_back();
        else out.back() += c;
    }
    return out;
}

// The direct colour the query set (48;2;11;22;33), read back by DECRQSS:
// "1$r" and the SGR parameters, with ';' or ':' and an optional colour space.
bool direct_colour_read_back(const std::string& body) {
    if (body.rfind("1$r", 0) != 0) return false;
    std::string sgr = body.substr(3);
    if (!sgr.empty() && sgr.back() == 'm') sgr.pop_back();
    const std::vector<std::string> t = split(sgr, ";:");
    for (std::size_t i = 0; i + 4 < t.size(); ++i) {
        if (t[i] != "48" || t[i + 1] != "2") continue;
        for (std::size_t skip = 0; skip <= 1; ++skip) {
            const std::size_t j = i + 2 + skip;
            if (j + 2 < t.size() && t[j] == "11" && t[j + 1] == "22" && t[j + 2] == "33") return true;
        }
    }
    return false;
}

}  // namespace

void term_caps_from_env(TermCaps& caps, const std::function<const char*(const char*)>& getenv) {
    caps.truecolor_env = env_is(getenv, "COLORTERM", "truecolor") || env_is(getenv, "COLORTERM", "24bit");
    const char* term = getenv("TERM");
    caps.colors256_env = term && std::strstr(term, "256color") != nullptr;
    caps.linux_console = term && std::strcmp(term, "linux") == 0;
    const char* tmux = getenv("TMUX");
    caps.in_tmux = tmux && *tmux;
    caps.mouse = !env_is(getenv, "FRAKT_MOUSE", "off");
    // The Linux console cannot be asked, but its palette can be set.
    if (caps.linux_console) caps.palette = true;
}

std::string term_caps_query(const TermCaps& caps) {
    std::string q;
    q += "\x1b[?2026$p";  // synchronized output?
    q += "\x1b[?u";       // kitty keyboard protocol?
    if (!caps.truecolor_env && !caps.linux_console) {
        // Set a direct colour and read it back; ask for the RGB and Tc capabilities.
        q += "\x1b[48;2;11;22;33m\x1bP$qm\x1b\\\x1b[m";
        q += "\x1bP+q524742;5463\x1b\\";
        q += "\x1b]4;1;?\x1b\\";  // can the palette be read (and so set)?
    }
    if (!caps.in_tmux && !caps.linux_console) q += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
    q += "\x1b[c";
    return q;
}

bool term_caps_apply(TermCaps& caps, const TermReply& r) {
    switch (r.kind) {
    case TermReply::Da1: {
        const std::vector<std::string> params = split(r.body, ";");
        for (std::size_t i = 1; i < params.size(); ++i)  // the first is the terminal class
            if (params[i] == "4") caps.sixel = true;
        return true;
    }
    case TermReply::ModeReport: {
        const std::vector<std::string> p = split(r.body, ";");
        if (p.size() == 2 && p[0] == "2026" && (p[1] == "1" || p[1] == "2")) caps.sync = true;
        return false;
    }
    case TermReply::KittyFlags:
        caps.kitty_keyboard = true;
        return false;
    case TermReply::Dcs:
        if (direct_colour_read_back(r.body)) caps.truecolor_reply = true;
        if (r.body.rfind("1+r", 0) == 0) {
            for (const std::string& cap : split(r.body.substr(3), ";"))
                if (cap.rfind("524742", 0) == 0 || cap.rfind("5463", 0) == 0) caps.truecolor_reply = true;
        }
        return false;
    case TermReply::Osc:
        if (r.body.rfind("4;1;", 0) == 0) caps.palette = true;
        return false;
    case TermReply::Apc:
        if (r.body.rfind("G", 0) == 0 && r.body.find("i=31") != std::string::npos &&
            r.body.find(";OK") != std::string::npos)
            caps.kitty_graphics = true;
        return false;
    default:
        return false;
    }
}

}  // namespace frakt
