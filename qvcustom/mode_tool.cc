// SPDX-License-Identifier: MIT
#include "mode_tool.h"

#include <cstdint>

#include "mode_compiler.h"
#include "mode_dumper.h"
#include "mode_json.h"
#include "mode_timing_text.h"

const ConverterTool kModeTool = {
    "qvcustom",
    "Usage: qvcustom filename\n"
    "   Process a binary customization file or a registry settings file\n"
    "   and converts it to its inverse.  The type of the file is\n"
    "   determined automatically by the utility.  When processing a\n"
    "   binary file, the registry text is output to standard out.  When\n"
    "   processing a registry text file, the output binary filename is\n"
    "   specified inside the registry file.\n",
    InfVariant::kMode,
    CompileModeFile,
    FindModeFileFault,
    DumpModeFile,
    CountModeTimingSets,
    LoadModeTimingSet,
    SIZE_MAX,
    WriteModeTimings,
    WriteModeRecords,
};
