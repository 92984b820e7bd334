// SPDX-License-Identifier: MIT
#ifndef QV_QVPANEL_PANEL_LAYOUT_H_
#define QV_QVPANEL_PANEL_LAYOUT_H_

// Where the parts of a panel binary file lie, for the readers of a file
// that FindPanelFileFault has checked: the text dump and the JSON dump.

#include <cstddef>
#include <string_view>

#include "panel_file.h"
#include "record_bytes.h"

/// The panel record.
inline PanelCustomization LoadPanelRecord(std::string_view bytes) {
  return LoadRecord<PanelCustomization>(bytes, kPanelRecordOffset);
}

/// The number of whole extra sizes after the record; the bytes after the
/// last of them belong to none.
inline size_t CountExtraSizes(std::string_view bytes) {
  return (bytes.size() - kPanelFileHeaderSize) / sizeof(ExtraSize);
}

/// Extra size i.
inline ExtraSize LoadExtraSize(std::string_view bytes, size_t i) {
  return LoadRecord<ExtraSize>(bytes, kPanelFileHeaderSize + sizeof(ExtraSize) * i);
}

#endif  // QV_QVPANEL_PANEL_LAYOUT_H_
