// SPDX-License-Identifier: MIT
#include "converter.h"
#include "mode_tool.h"

// Runs the converter on kModeTool; its result is the exit status.
int main(int argc, char** argv) { return RunConverter(argc, argv, kModeTool); }
