// The DOS environment. Placeholder.
#include "pc/internal.h"

bool pc_env_init(const PcConfig&, std::string&) { return true; }
const char* pc_getenv(const char*) { return nullptr; }
