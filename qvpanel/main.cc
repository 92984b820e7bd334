// SPDX-License-Identifier: MIT
#include "converter.h"
#include "panel_tool.h"

// Passes the arguments to the shared converter with the panel tool's table.
int main(int argc, char** argv) { return RunConverter(argc, argv, kPanelTool); }
