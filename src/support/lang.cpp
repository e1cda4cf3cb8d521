// The language of the library's texts.
#include "frakt/support/lang.h"

#include <strings.h>

namespace frakt {

namespace {

uint8_t current = LANG_DE;

}  // namespace

void lang_set(int lang) {
    // Any other value, such as the -1 from lang_parse, leaves the current language unchanged.
    if (lang == LANG_DE || lang == LANG_EN) current = static_cast<uint8_t>(lang);
}

uint8_t lang_get() { return current; }

int lang_parse(const char* name) {
    if (!name || !*name) return LANG_DE;
    // Case is ignored but the whole name must match: "DE" is accepted, "de_DE" gives -1.
    if (!strcasecmp(name, "de")) return LANG_DE;
    if (!strcasecmp(name, "en")) return LANG_EN;
    return -1;
}

}  // namespace frakt
