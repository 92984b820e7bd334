// SPDX-License-Identifier: MIT
// Micro-benchmarks of the hot paths, in memory: token reading, value
// parsing and symbol lookup, both compilers and both dumps.

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "console.h"
#include "input_generator.h"
#include "mode_compiler.h"
#include "mode_dumper.h"
#include "panel_compiler.h"
#include "panel_dumper.h"
#include "symbol_table.h"
#include "token_reader.h"
#include "value_parser.h"

namespace {

// Each benchmark times one stage on input held in memory: reading tokens, parsing values, looking
// up symbols, compiling or dumping. The generated texts are shared between benchmarks, while the
// message buffer and the line number are globals that Reset puts back before a text is read. The
// compile and dump benchmarks hand their functions to the templates Compile and Dump as template
// arguments. Dump compiles its text before the timed loop, so that the compile stays out of the
// figure.
constexpr size_t kTextBytes = 4 << 20;

// Generated on the first call and kept until the process ends, so that the benchmarks read the
// same bytes and views of the string stay valid.
const std::string& ModeText() {
  static const std::string text = MakeModeText(kTextBytes, "b.bin", "b.inf");
  return text;
}

const std::string& PanelText() {
  static const std::string text = MakePanelText(kTextBytes, "b.bin", "b.inf");
  return text;
}

// The text from the first setting after the header on, as the compilers
// see it.
TextBuffer Body(const std::string& text, std::string_view firstKey) {
  // The key must occur in the text, and first as the setting itself: find takes the first match
  // and gives npos when there is none.
  return TextBuffer{text, text.find(firstKey)};
}

// Both globals outlive a pass: without this, messages would pile up in g_console and line numbers
// would not start again at 1.
void Reset() {
  g_console.clear();
  g_lineNumber = 1;
}

void BM_ReadToken(benchmark::State& state) {
  for (auto _ : state) {
    Reset();
    TextBuffer text{ModeText()};
    std::string_view token;
    size_t tokens = 0;
    while (text.ReadToken(token, true)) ++tokens;
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(ModeText().size()));
}
BENCHMARK(BM_ReadToken);

void BM_ParseValue(benchmark::State& state) {
  static constexpr std::string_view kValues[] = {
      "0x1E", "1024", "-17", "VG_MODEFLAG_NEG_HSYNC", "DF_OUTPUT_RGB", "VOP_601_YUV_8BIT",
      "0x00190000", "511", "VOP_VSYNC_NOSHIFT", "notasymbol"};
  for (auto _ : state) {
    // Unsigned, so that a sum past 32 bits wraps instead of overflowing.
    uint32_t sum = 0;
    for (std::string_view value : kValues) sum += ParseValue(value);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kValues)));
}
BENCHMARK(BM_ParseValue);

void BM_FindSymbol(benchmark::State& state) {
  for (auto _ : state) {
    int32_t sum = 0;
    // The names come from the table itself, so this times successful lookups, averaged over the
    // whole table.
    for (const SymbolEntry& symbol : SymbolTable) sum += FindSymbol(symbol.name);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSymbolCount));
}
BENCHMARK(BM_FindSymbol);

template <bool (*compile)(TextBuffer&, BinaryImage&, TimingLines*)>
void Compile(benchmark::State& state, const std::string& source, std::string_view firstKey) {
  for (auto _ : state) {
    Reset();
    // A fresh buffer and image for each pass, since a compile reads through the one and fills the
    // other.
    TextBuffer text = Body(source, firstKey);
    BinaryImage binary;
    if (!compile(text, binary, nullptr)) state.SkipWithError("the text does not compile");
    benchmark::DoNotOptimize(binary.size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}

void BM_CompileMode(benchmark::State& state) {
  Compile<CompileModeFile>(state, ModeText(), "manual_display_mode_count");
}
BENCHMARK(BM_CompileMode);

void BM_CompilePanel(benchmark::State& state) {
  Compile<CompilePanelFile>(state, PanelText(), "show_crt_modes");
}
BENCHMARK(BM_CompilePanel);

template <bool (*compile)(TextBuffer&, BinaryImage&, TimingLines*),
          void (*dump)(std::string_view, std::string_view, TextSink&, ValueStyle)>
void Dump(benchmark::State& state, const std::string& source, std::string_view firstKey,
          ValueStyle style = ValueStyle::kNumbers) {
  Reset();
  TextBuffer text = Body(source, firstKey);
  BinaryImage image;
  if (!compile(text, image, nullptr)) state.SkipWithError("the text does not compile");
  // The dump takes one contiguous view, so the image's blocks are joined once, before timing
  // starts.
  const std::string binary = image.Bytes();
  size_t bytes = 0;
  for (auto _ : state) {
    TextSink sink;
    dump("b.bin", binary, sink, style);
    bytes += sink.text().size();
    benchmark::DoNotOptimize(sink.text().data());
  }
  // The rate counts the text written, not the binary read, whereas Compile counts its source text.
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_DumpMode(benchmark::State& state) {
  Dump<CompileModeFile, DumpModeFile>(state, ModeText(), "manual_display_mode_count");
}
BENCHMARK(BM_DumpMode);

void BM_DumpModeWithNames(benchmark::State& state) {
  Dump<CompileModeFile, DumpModeFile>(state, ModeText(), "manual_display_mode_count",
                                      ValueStyle::kNames);
}
BENCHMARK(BM_DumpModeWithNames);

void BM_DumpPanel(benchmark::State& state) {
  Dump<CompilePanelFile, DumpPanelFile>(state, PanelText(), "show_crt_modes");
}
BENCHMARK(BM_DumpPanel);

}  // namespace

BENCHMARK_MAIN();
