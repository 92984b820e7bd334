#include "console.h"

std::string g_console;
