// SPDX-License-Identifier: MIT
#ifndef QV_QVPANEL_PANEL_TOOL_H_
#define QV_QVPANEL_PANEL_TOOL_H_

#include "converter.h"

/// The qvpanel tool: its usage text, INF variant, compiler and dumper.
extern const ConverterTool kPanelTool;

#endif  // QV_QVPANEL_PANEL_TOOL_H_
