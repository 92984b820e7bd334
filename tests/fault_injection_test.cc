// SPDX-License-Identifier: MIT
// Fills the disk under the tools while they write their outputs: a tmpfs
// of 16 pages that runs out in the middle of the binary file, or right at
// the INF, for a copy staged beside an output or for an output written in
// place. Whatever fails, both outputs stay as they were, and no temporary
// file is left.

#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "mode_text.h"
#include "tool_runner.h"

namespace {

const std::string kSource = QV_SOURCE_DIR;

std::string ReadSource(const std::string& name) {
  std::ifstream in(kSource + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Short bytes as they are; long ones as their size and a hash, so that a
// failure prints a readable difference.
std::string Summary(const std::string& bytes) {
  if (bytes.size() <= 64) return bytes;
  uint64_t hash = 14695981039346656037u;
  for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  return std::to_string(bytes.size()) + " bytes, FNV-1a " + std::to_string(hash);
}

// The memory page, the unit in which a tmpfs hands out room.
const size_t kPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));

// A tmpfs of 16 pages mounted at dir/disk for as long as the object lives.
class SmallDisk {
 public:
  explicit SmallDisk(const ScratchDir& dir) : path_(dir.path() + "/disk") {
    std::filesystem::create_directory(path_);
    const std::string size = "size=" + std::to_string(16 * kPage);
    if (mount("tmpfs", path_.c_str(), "tmpfs", 0, size.c_str()) == 0) {
      mounted_ = true;
    } else {
      reason_ = std::strerror(errno);
    }
  }
  ~SmallDisk() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& reason() const { return reason_; }

  /// Every file on the disk, each shown as Summary shows it.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      std::ifstream in(entry.path(), std::ios::binary);
      files[entry.path().filename().string()] =
          Summary(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    return files;
  }

 private:
  std::string path_;
  bool mounted_ = false;
  std::string reason_;
};

// The panel example, which brings three extra sizes, with as many more as
// make its binary file `bytes` long: 144 bytes and 8 per extra size.
std::string PanelOfSize(size_t bytes) {
  std::string text = ReadSource("examples/panel_800x480.txt");
  text.replace(0, text.find("show_crt_modes"),
               "binary_file disk/out.bin\ninf_file disk/out.inf\ndisk_id \"d\"\n");
  for (size_t i = 3; i < (bytes - 144) / 8; ++i) text += "extra_width 640 extra_height 480\n";
  return text;
}

std::string ModesWithCoefficients(int count) {
  std::string text = ModeHeader(count);
  for (int j = 0; j < count; ++j) text += ModeText(j, {0, 0, true});
  for (const char* name : {"out.bin", "out.inf"}) {
    const size_t at = text.find(name);
    text.insert(at, "disk/");
  }
  return text;
}

TEST(FullDisk, LeavesNoOutputHalfWritten) {
  const std::string announce =
      "Binary File specified as disk/out.bin\n.Inf File specified as disk/out.inf\n";
  const std::string binaryFull = "Unable to write output file: disk/out.bin (No space left on device)\n";
  const std::string infFull = "Unable to write output file: disk/out.inf (No space left on device)\n";
  struct Case {
    const char* name;
    std::string tool;
    std::string text;
    std::string diskId;
    std::map<std::string, std::string> before;
    std::map<std::string, std::string> after;
    std::string message;
  } const cases[] = {
      // A binary file of 16 pages and a bit fails midway.
      {"panel binary, files there before", QVPANEL_PATH, PanelOfSize(16 * kPage + 232), "d",
       {{"out.bin", "old binary"}, {"out.inf", "old inf"}},
       {{"out.bin", "old binary"}, {"out.inf", "old inf"}}, binaryFull},
      // A binary file fills the 15 pages that the old INF leaves free.
      {"panel INF, binary new", QVPANEL_PATH, PanelOfSize(15 * kPage), "d",
       {{"out.inf", "old inf"}}, {{"out.inf", "old inf"}}, infFull},
      // A binary file fills the 14 pages that the old files leave free: the
      // staged binary file fits, the staged INF does not.
      {"panel INF, files there before", QVPANEL_PATH, PanelOfSize(14 * kPage), "d",
       {{"out.bin", "old binary"}, {"out.inf", "old inf"}},
       {{"out.bin", "old binary"}, {"out.inf", "old inf"}}, infFull},
      // Modes of 3284 bytes each, one more than 16 pages hold.
      {"mode binary, files new", QVCUSTOM_PATH,
       ModesWithCoefficients(static_cast<int>(16 * kPage / 3284 + 1)), "Test Disk",
       {}, {}, binaryFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir roomy;
    std::filesystem::create_directory(roomy.path() + "/disk");
    roomy.Write("in.txt", c.text);
    // The text compiles where there is room: only the small disk fails it.
    ASSERT_EQ(RunTool(c.tool, {"in.txt"}, roomy.path()).status, 0);

    ScratchDir dir;
    SmallDisk disk(dir);
    if (!disk.mounted()) {
      GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.reason()
                   << "); the /dev/full cases of the tool tests cover a full disk";
    }
    for (const auto& [name, bytes] : c.before) dir.Write("disk/" + name, bytes);
    dir.Write("in.txt", c.text);
    const ToolRun run = RunTool(c.tool, {"in.txt"}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, announce + "Disk ID = \"" + c.diskId + "\"\n" +
                           "Warning: the INF names the binary file as out.bin, without its folder\n" +
                           c.message);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(disk.Files(), c.after);
  }
}

}  // namespace
