// SPDX-License-Identifier: MIT
#ifndef QV_QVCUSTOM_MODE_TOOL_H_
#define QV_QVCUSTOM_MODE_TOOL_H_

#include "converter.h"

/// The qvcustom tool: its usage text, INF variant, compiler and dumper.
extern const ConverterTool kModeTool;

#endif  // QV_QVCUSTOM_MODE_TOOL_H_
