// SPDX-License-Identifier: MIT
#include "panel_tool.h"

#include "panel_compiler.h"
#include "panel_dumper.h"
#include "panel_json.h"
#include "panel_timing_text.h"

// Fills the table that gives the shared converter code everything particular to qvpanel, from the
// usage text to the functions that check, dump and write panel files. The entries are positional,
// so their order must follow the members of ConverterTool.
const ConverterTool kPanelTool = {
    "qvpanel",
    "Usage: qvpanel filename\n"
    "   Process a binary panel customization file or a registry settings file\n"
    "   and converts it to its inverse.  The type of the file is\n"
    "   determined automatically by the utility.  When processing a\n"
    "   binary file, the registry text is output to standard out.  When\n"
    "   processing a registry text file, the output binary filename is\n"
    "   specified inside the registry file.\n",
    InfVariant::kPanel,
    CompilePanelFile,
    FindPanelFileFault,
    DumpPanelFile,
    CountPanelTimingSets,
    LoadPanelTimingSet,
    1,
    WritePanelTimings,
    WritePanelRecords,
};
