// Placeholder until the main loop is written.
#include "app/app.h"

void app_main() {}
