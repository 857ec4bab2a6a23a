// The folders form layers: a folder includes only folders below it. The test
// reads every include line of the sources, so a new upward include (the
// start of a circle) fails here rather than in a later refactoring.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Bottom first. Folders of one layer stand side by side and include
// nothing of each other: the page back ends (postscript/, export/) both
// draw the page stream of page/, and the programs (converter/ for
// vektops, screen/ for vekdraw, whose page preview draws through export/,
// lsp/ for the language server vek-lsp, web/ for the browser playground)
// sit at the top.
const std::map<std::string, int>& LayerOfFolder() {
  static const std::map<std::string, int> layers = {
      {"support", 0},     {"state", 1},      {"device", 2},
      {"language", 3},    {"diagram", 4},    {"interpreter", 5},
      {"page", 6},        {"postscript", 7}, {"export", 7},
      {"converter", 8},   {"screen", 8},     {"lsp", 8},
      {"web", 8},
  };
  return layers;
}

struct UpwardInclude {
  std::string file;
  std::string included;
};

// The folder of a line `#include "folder/file"`; "" for any other line.
std::string IncludedFolder(const std::string& line) {
  size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return "";
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return "";
  at = line.find_first_not_of(" \t", at + 7);
  if (at == std::string::npos || line[at] != '"') return "";
  const size_t start = at + 1;
  const size_t end = line.find_first_not_of("abcdefghijklmnopqrstuvwxyz_", start);
  if (end == start || end == std::string::npos || line[end] != '/') return "";
  return line.substr(start, end - start);
}

std::vector<UpwardInclude> FindUpwardIncludes(const fs::path& root) {
  std::vector<UpwardInclude> found;
  for (const auto& [folder, layer] : LayerOfFolder()) {
    const fs::path dir = root / folder;
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cc") continue;
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line)) {
        const auto target = LayerOfFolder().find(IncludedFolder(line));
        if (target == LayerOfFolder().end() || target->first == folder) continue;
        if (target->second >= layer) {
          found.push_back({folder + "/" + entry.path().filename().string(), line});
        }
      }
    }
  }
  return found;
}

// The check above sees only what this reader finds.
TEST(Layers, IncludeLinesAreReadWithTheirFolder) {
  EXPECT_EQ(IncludedFolder("#include \"state/state.h\""), "state");
  EXPECT_EQ(IncludedFolder("  #  include\t\"diagram/points.h\"  // why"), "diagram");
  EXPECT_EQ(IncludedFolder("#include <vector>"), "");
  EXPECT_EQ(IncludedFolder("// #include \"screen/raster.h\""), "");
  EXPECT_EQ(IncludedFolder("#include \"file.h\""), "");
}

TEST(Layers, NoFolderIncludesAFolderAtOrAboveItsOwnLayer) {
  const auto upward = FindUpwardIncludes(VEK_SOURCE_DIR);
  for (const auto& u : upward) ADD_FAILURE() << u.file << ": " << u.included;
  EXPECT_TRUE(upward.empty());
}

TEST(Layers, EveryFolderWithSourcesHasALayer) {
  for (const auto& entry : fs::directory_iterator(VEK_SOURCE_DIR)) {
    if (!entry.is_directory()) continue;
    const std::string name = entry.path().filename().string();
    bool has_sources = false;
    for (const auto& file : fs::directory_iterator(entry.path())) {
      if (file.path().extension() == ".cc") has_sources = true;
    }
    // scripts/ holds the build's own tools (the URW metrics generator),
    // which link no part of the library.
    const bool outside_the_library =
        name == "tests" || name == "bench" || name == "scripts" || name == "build";
    if (has_sources && !outside_the_library) {
      EXPECT_TRUE(LayerOfFolder().count(name)) << name << "/ is not placed in a layer";
    }
  }
}

}  // namespace
