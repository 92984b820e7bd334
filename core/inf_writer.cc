// SPDX-License-Identifier: MIT
#include "inf_writer.h"

#include <span>

#include "number_format.h"
#include "text_encoding.h"

namespace {

// What a row inserts in place of its "@": the disk id goes into the model
// line as the key and into the DiskId string between quotes.
enum InfValue {
  kNone,
  kInfName,
  kDate,
  kModelKey,
  kDiskIdString,
  kSourceDiskName,
  kCopiedName,
  kQuotedBinaryName,
  kBinarySize,
  kSimultaneousCrt
};

// One line of the INF; CR LF follows it, and a second CR LF when an empty
// line follows.
struct InfRow {
  const char* text;
  InfValue value;
  bool emptyLineFollows;
};

// The comment block at the top, before the title.
constexpr InfRow kHeadRows[] = {
    {"; @", kInfName, false},
    {";", kNone, false},
    {"; Generated automatically.", kNone, false},
    {";", kNone, false},
};

constexpr InfRow kModeTitle[] = {
    {"; Custom Installation inf for the Varnholt DuzivoRO graphics adapter.", kNone, false},
};

constexpr InfRow kPanelTitle[] = {
    {"; Custom Panel Installation inf for the Varnholt DuzivoRO graphics adapter.", kNone, false},
};

// From the end of the title block to the device values both variants share.
constexpr InfRow kCommonRows[] = {
    {";", kNone, true},
    {"[Version]", kNone, false},
    {"Signature=\"$WINDOWS NT$\"", kNone, false},
    {"Provider=%VRH%", kNone, false},
    {"ClassGUID={4D36E968-E325-11CE-BFC1-08002BE10318}", kNone, false},
    {"Class=Display", kNone, false},
    {"DriverVer=@, 3.03.02", kDate, false},
    {"CatalogFile=qv_win.cat", kNone, true},
    {"[DestinationDirs]", kNone, false},
    {"DefaultDestDir   = 11", kNone, false},
    {"qv.Miniport  = 12  ; drivers", kNone, false},
    {"qv.Display   = 11  ; system32", kNone, false},
    {"qv.Custom    = 11  ; system32", kNone, true},
    {";", kNone, false},
    {"; Driver information", kNone, false},
    {";", kNone, true},
    {"[Manufacturer]", kNone, false},
    {"%VRH%   = qv.Mfg", kNone, true},
    {"[qv.Mfg]", kNone, false},
    {"@ = QV, PCI\\VEN_7E31&DEV_4C05", kModelKey, true},
    {";", kNone, false},
    {"; General installation section", kNone, false},
    {";", kNone, true},
    {"[QV]", kNone, false},
    {"CopyFiles=qv.Miniport, qv.Display , qv.Appls, qv.Custom", kNone, true},
    {";", kNone, false},
    {"; File sections", kNone, false},
    {";", kNone, false},
    {"[qv.Miniport]", kNone, false},
    {"vuruve.sys", kNone, false},
    {"", kNone, false},
    {"[qv.Display]", kNone, false},
    {"duzivoro.dll", kNone, false},
    {"", kNone, false},
    {"[qv.Appls]", kNone, false},
    {"DEZEZed.dll", kNone, false},
    {"", kNone, false},
    {"[qv.Custom]", kNone, false},
    {"@", kCopiedName, false},
    {"", kNone, false},
    {";", kNone, false},
    {"; Service Installation", kNone, false},
    {";", kNone, false},
    {"", kNone, false},
    {"[qv.Services]", kNone, false},
    {"AddService = QV, 0x00000002, QV_Service_Inst, QV_EventLog_Inst", kNone, false},
    {"", kNone, false},
    {"[QV_Service_Inst]", kNone, false},
    {"ServiceType    = 1                  ; SERVICE_KERNEL_DRIVER", kNone, false},
    {"StartType      = 1                  ; SERVICE_SYSTEM_START", kNone, false},
    {"ErrorControl   = 0                  ; SERVICE_ERROR_IGNORE", kNone, false},
    {"LoadOrderGroup = Video", kNone, false},
    {"ServiceBinary  = %12%\\vuruve.sys", kNone, false},
    {"", kNone, false},
    {"[QV_EventLog_Inst]", kNone, false},
    {"AddReg = QV_EventLog_AddReg", kNone, false},
    {"", kNone, false},
    {"[QV_EventLog_AddReg]", kNone, false},
    {"HKR,,EventMessageFile,0x00020000,\"%SystemRoot%\\System32\\IoLogMsg.dll;%SystemRoot%\\System32\\drivers\\vuruve.sys\"", kNone, false},
    {"HKR,,TypesSupported,0x00010001,7", kNone, false},
    {"", kNone, false},
    {";", kNone, false},
    {"; Software Installation", kNone, false},
    {";", kNone, false},
    {"", kNone, false},
    {"[qv.SoftwareSettings]", kNone, false},
    {"AddReg = QV_SoftwareDeviceSettings", kNone, false},
    {"", kNone, false},
    {"[QV_SoftwareDeviceSettings]", kNone, false},
    {"HKR,, InstalledDisplayDrivers,     %REG_MULTI_SZ%, DuzivoRO", kNone, false},
    {"HKR,, VgaCompatible,               %REG_DWORD%,    0", kNone, false},
    {"HKR,, MultiFunctionSupported,      %REG_DWORD%,    1", kNone, false},
    {"HKR,, Compression,                 %REG_DWORD%,    1", kNone, false},
    {"HKR,, FBLinear,                    %REG_DWORD%,    1", kNone, false},
};

// The device values of the mode variant.
constexpr InfRow kModeDeviceRows[] = {
    {"HKR,, DDCEnabled,                  %REG_DWORD%,    0", kNone, false},
    {"HKR,, CustomFile,                  %REG_SZ%,       \"\\??\\C:\\windows\\system32\\@\"", kQuotedBinaryName, false},
    {"HKR,, CustomFileSize,              %REG_DWORD%,    @", kBinarySize, false},
};

// The device values of the panel variant.
constexpr InfRow kPanelDeviceRows[] = {
    {"HKR,, DDCEnabled,                  %REG_DWORD%,    1", kNone, false},
    {"HKR,, DDC_GPIOData,                %REG_DWORD%,    4", kNone, false},
    {"HKR,, DDC_GPIOClock,               %REG_DWORD%,    3", kNone, false},
    {"HKR,, EnablePanelScale,            %REG_DWORD%,    1", kNone, false},
    {"HKR,, CustomFileSize,              %REG_DWORD%,    0", kNone, false},
    {"HKR,, PanelFile,                   %REG_SZ%,       \"\\??\\C:\\windows\\system32\\@\"", kQuotedBinaryName, false},
    {"HKR,, PanelFileSize,               %REG_DWORD%,    @", kBinarySize, false},
    {"HKR,, PanelEnable,                 %REG_DWORD%,    1", kNone, false},
    {"HKR,, BIOSDetectOutput,            %REG_DWORD%,    0", kNone, false},
    {"HKR,, PanelInSystem,               %REG_DWORD%,    1", kNone, false},
    {"HKR,, EnableNon60HzPanel,          %REG_DWORD%,    1", kNone, false},
    {"HKR,, SimultaneousCRT,             %REG_DWORD%,    @", kSimultaneousCrt, false},
};

// The property-page handler, the source disks and the strings.
constexpr InfRow kTailRows[] = {
    {"", kNone, false},
    {"HKCR,\"CLSID\\{6B1D93E2-4A7F-4C58-9E21-3D7A0F5C81B4}\\InProcServer32\",,,\"DEZEZed.dll\"", kNone, false},
    {"HKCR,\"CLSID\\{6B1D93E2-4A7F-4C58-9E21-3D7A0F5C81B4}\\InProcServer32\",ThreadingModel,,\"Apartment\"", kNone, false},
    {"HKLM,\"Software\\Microsoft\\Windows\\CurrentVersion\\Controls Folder\\Device\\shellex\\PropertySheetHandlers\\TarselDisplayPage\",,,\"{6B1D93E2-4A7F-4C58-9E21-3D7A0F5C81B4}\"", kNone, false},
    {"", kNone, false},
    {";", kNone, false},
    {"; Source file information", kNone, false},
    {";", kNone, false},
    {"", kNone, false},
    {"[SourceDisksNames.x86]", kNone, false},
    {"1 = @,,,\"\"", kSourceDiskName, false},
    {"", kNone, false},
    {"[SourceDisksFiles]", kNone, false},
    {"vuruve.sys  = 1", kNone, false},
    {"duzivoro.dll = 1", kNone, false},
    {"DEZEZed.dll = 1", kNone, false},
    {"", kNone, false},
    {"[Strings]", kNone, false},
    {"", kNone, false},
    {";", kNone, false},
    {"; Non-Localizable Strings", kNone, false},
    {";", kNone, false},
    {"", kNone, false},
    {"REG_SZ         = 0x00000000", kNone, false},
    {"REG_MULTI_SZ   = 0x00010000", kNone, false},
    {"REG_EXPAND_SZ  = 0x00020000", kNone, false},
    {"REG_BINARY     = 0x00000001", kNone, false},
    {"REG_DWORD      = 0x00010001", kNone, false},
    {"SERVICEROOT    = \"System\\CurrentControlSet\\Services\"", kNone, false},
    {"", kNone, false},
    {";", kNone, false},
    {"; Localizable Strings", kNone, false},
    {";", kNone, false},
    {"", kNone, false},
    {"DiskId       = \"@\"", kDiskIdString, false},
    {"GraphAdap    = \"Graphics Adapter\"", kNone, false},
    {"VRH          = \"Varnholt\"", kNone, false},
};

struct InfValues {
  std::string_view infName;
  std::string_view diskId;
  std::string_view binaryName;
  int64_t binarySize;
  LocalDate date;
  int32_t simultaneousCrt;
};

// Appends `text` as it reads between double quotes: setup reads "" as one
// quote and %% as one percent sign, where %name% would be a string.
void AppendQuotedText(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '"' || c == '%') out += c;
    out += c;
  }
}

// True when setup would read `key`, unquoted at the start of a line, as
// something else: a comment, more fields, a string to replace, a section
// header, a line continuation, or a key without its outer blanks. A file
// name in a copy list is read the same way.
bool KeyNeedsQuotes(std::string_view key) {
  constexpr std::string_view kMarks = ";,=\"%";
  for (char c : key) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || kMarks.find(c) != std::string_view::npos) return true;
  }
  return key.starts_with(' ') || key.starts_with('\t') || key.starts_with('[') ||
         key.ends_with(' ') || key.ends_with('\t') || key.ends_with('\\');
}

// Appends `text` as the first field of a line, between quotes where setup
// would read it otherwise.
void AppendKey(std::string& out, std::string_view text) {
  if (!KeyNeedsQuotes(text)) {
    out += text;
    return;
  }
  out += '"';
  AppendQuotedText(out, text);
  out += '"';
}

// The disk's name in [SourceDisksNames.x86]: the DiskId string, which setup
// puts in as it stands in [Strings], without reading %% back as %; an id
// with a percent sign is written there itself.
void AppendSourceDiskName(std::string& out, std::string_view diskId) {
  if (diskId.find('%') == std::string_view::npos) {
    out += "%DiskId%";
    return;
  }
  out += '"';
  AppendQuotedText(out, diskId);
  out += '"';
}

void AppendValue(std::string& out, InfValue value, const InfValues& values) {
  switch (value) {
    case kNone:
      break;
    case kInfName:
      out += values.infName;
      break;
    case kDate:
      AppendDecimal(out, values.date.month, 2);
      out += '/';
      AppendDecimal(out, values.date.day, 2);
      out += '/';
      AppendDecimal(out, values.date.year, 4);
      break;
    case kModelKey:
      AppendKey(out, values.diskId);
      break;
    case kDiskIdString:
      AppendQuotedText(out, values.diskId);
      break;
    case kSourceDiskName:
      AppendSourceDiskName(out, values.diskId);
      break;
    case kCopiedName:
      AppendKey(out, values.binaryName);
      break;
    case kQuotedBinaryName:
      AppendQuotedText(out, values.binaryName);
      break;
    case kBinarySize:
      AppendDecimal(out, values.binarySize);
      break;
    case kSimultaneousCrt:
      AppendDecimal(out, values.simultaneousCrt);
      break;
  }
}

void AppendRows(std::string& out, std::span<const InfRow> rows, const InfValues& values) {
  for (const InfRow& row : rows) {
    const std::string_view text = row.text;
    const size_t at = row.value == kNone ? text.size() : text.find('@');
    out += text.substr(0, at);
    if (at < text.size()) {
      AppendValue(out, row.value, values);
      out += text.substr(at + 1);
    }
    out += row.emptyLineFollows ? "\r\n\r\n" : "\r\n";
  }
}

bool HoldsNonAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

}  // namespace

void WriteDriverInf(InfVariant variant, std::string& infFile, std::string_view infName,
                    std::string_view diskId, std::string_view binaryName, int64_t binarySize,
                    const LocalDate& date, int32_t simultaneousCrt) {
  const InfValues values{infName, diskId, binaryName, binarySize, date, simultaneousCrt};
  const bool panel = variant == InfVariant::kPanel;
  std::string text;
  AppendRows(text, kHeadRows, values);
  AppendRows(text,
             panel ? std::span<const InfRow>(kPanelTitle) : std::span<const InfRow>(kModeTitle),
             values);
  AppendRows(text, kCommonRows, values);
  AppendRows(text, panel ? std::span<const InfRow>(kPanelDeviceRows)
                         : std::span<const InfRow>(kModeDeviceRows), values);
  AppendRows(text, kTailRows, values);
  // Setup reads an INF without a byte-order mark in the ANSI code page, which
  // would garble the names of a UTF-8 text; with the mark it reads UTF-16 as
  // Unicode on every version. An INF that is not UTF-8 (names from an "ANSI"
  // text) keeps its bytes, which setup reads in the code page they came from.
  if (!HoldsNonAscii(text) || !AppendUtf16LittleText(infFile, text)) infFile += text;
}
