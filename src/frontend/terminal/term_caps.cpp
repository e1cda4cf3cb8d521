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

// A small decimal number (at most 5 digits), -1 for anything else.
int number(const std::string& s) {
    if (s.empty() || s.size() > 5) return -1;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// The cursor style read back by DECRQSS: "1$r" and "n q".
int cursor_style_read_back(const std::string& body) {
    if (body.rfind("1$r", 0) != 0 || body.size() < 6 || body.compare(body.size() - 2, 2, " q") != 0) return -1;
    const int n = number(body.substr(3, body.size() - 5));
    return n <= 6 ? n : -1;
}

// A colour as terminals write it back (rgb:rrrr/gggg/bbbb, #rrggbb, a name):
// printable, short and without the separators of the string it goes into.
bool color_spec(const std::string& s) {
    if (s.empty() || s.size() > 40) return false;
    for (char c : s)
        if (c <= 0x20 || c >= 0x7F || c == ';') return false;
    return true;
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

std::string term_caps_query(const TermCaps& caps, bool ask_pixels) {
    std::string q;
    q += "\x1b[?2026$p";  // synchronized output?
    q += "\x1b[?u";       // kitty keyboard protocol?
    q += "\x1b[?1036$p\x1b[?1039$p";  // does meta (alt) send escape, and can it be set?
    if (!caps.linux_console) {
        if (!caps.truecolor_env) {
            // Set a direct colour and read it back; ask for the RGB and Tc capabilities.
            q += "\x1b[48;2;11;22;33m\x1bP$qm\x1b\\\x1b[m";
            q += "\x1bP+q524742;5463\x1b\\";
            // The palette: whether it can be read (and so set), and what to give back.
            for (int i = 0; i < 16; ++i) q += "\x1b]4;" + std::to_string(i) + ";?\x1b\\";
        }
        q += "\x1bP$q q\x1b\\";  // the cursor style, to give it back
        if (!caps.in_tmux) {
            q += "\x1b[?80$p";  // sixel display mode
            q += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
            if (ask_pixels) q += "\x1b[16t\x1b[14t";
        }
    }
    q += "\x1b[c";
    return q;
}

std::string term_caps_pixel_query() { return "\x1b[16t\x1b[14t\x1b[c"; }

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
        if (p.size() != 2 || p[1].size() != 1 || p[1][0] < '0' || p[1][0] > '4') return false;
        const int v = p[1][0] - '0';
        if (p[0] == "2026" && (v == 1 || v == 2)) caps.sync = true;
        if (p[0] == "1036") caps.meta_mode = v;
        if (p[0] == "1039") caps.alt_mode = v;
        if (p[0] == "80") caps.sixel_mode = v;
        return false;
    }
    case TermReply::Window: {
        const std::vector<std::string> p = split(r.body, ";");
        if (p.size() != 3) return false;
        const int h = number(p[1]), w = number(p[2]);
        if (h <= 0 || w <= 0) return false;
        if (p[0] == "6") {
            caps.cell_h = h;
            caps.cell_w = w;
        } else if (p[0] == "4") {
            caps.area_h = h;
            caps.area_w = w;
        }
        return false;
    }
    case TermReply::KittyFlags:
        caps.kitty_keyboard = true;
        return false;
    case TermReply::Dcs:
        if (direct_colour_read_back(r.body)) caps.truecolor_reply = true;
        if (const int style = cursor_style_read_back(r.body); style >= 0) caps.cursor_style = style;
        if (r.body.rfind("1+r", 0) == 0) {
            for (const std::string& cap : split(r.body.substr(3), ";"))
                if (cap.rfind("524742", 0) == 0 || cap.rfind("5463", 0) == 0) caps.truecolor_reply = true;
        }
        return false;
    case TermReply::Osc: {
        // 4;index;colour, as the query asked, one colour each.
        const std::vector<std::string> p = split(r.body, ";");
        if (p.size() != 3 || p[0] != "4") return false;
        const int i = number(p[1]);
        if (i < 0 || i > 15 || !color_spec(p[2])) return false;
        caps.palette = true;
        caps.colors[static_cast<std::size_t>(i)] = p[2];
        return false;
    }
    case TermReply::Apc:
        if (r.body.rfind("G", 0) == 0 && r.body.find("i=31") != std::string::npos &&
            r.body.find(";OK") != std::string::npos)
            caps.kitty_graphics = true;
        return false;
    default:
        return false;
    }
}

std::string term_caps_meta_on(const TermCaps& caps) {
    std::string s;
    if (caps.meta_mode == 2) s += "\x1b[?1036h";
    if (caps.alt_mode == 2) s += "\x1b[?1039h";
    return s;
}

std::string term_caps_meta_off(const TermCaps& caps) {
    std::string s;
    if (caps.meta_mode == 2) s += "\x1b[?1036l";
    if (caps.alt_mode == 2) s += "\x1b[?1039l";
    return s;
}

std::string term_caps_colors_restore(const TermCaps& caps) {
    std::string s, reset;
    for (int i = 0; i < 16; ++i) {
        const std::string& c = caps.colors[static_cast<std::size_t>(i)];
        if (!c.empty()) s += "\x1b]4;" + std::to_string(i) + ";" + c + "\x1b\\";
        else reset += ";" + std::to_string(i);
    }
    if (!reset.empty()) s += "\x1b]104" + reset + "\x1b\\";
    return s;
}

}  // namespace frakt
