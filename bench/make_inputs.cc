// SPDX-License-Identifier: MIT
// Writes the benchmark inputs into a directory: mode and panel registry
// settings files of about 1, 10 and 100 MB (or the sizes given in MB).
//   make_inputs DIR [MB...]

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "input_generator.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_inputs DIR [MB...]\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {1, 10, 100};
  for (int mb : sizes) {
    const std::string stem = std::to_string(mb) + "mb";
    const size_t bytes = static_cast<size_t>(mb) << 20;
    const std::string files[][2] = {
        {"mode_" + stem + ".txt", MakeModeText(bytes, "mode_" + stem + ".bin", "mode_" + stem + ".inf")},
        {"panel_" + stem + ".txt",
         MakePanelText(bytes, "panel_" + stem + ".bin", "panel_" + stem + ".inf")},
    };
    for (const auto& [name, text] : files) {
      std::ofstream out(dir + "/" + name, std::ios::binary);
      out << text;
      if (!out) {
        std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), name.c_str());
        return 1;
      }
    }
  }
  return 0;
}
