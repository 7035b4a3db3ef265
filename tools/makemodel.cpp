// makemodel: writes the simulated whale body model as the ASCII DXF file that
// the program reads for an animal kind, so that "Show Animal" has a body to
// draw.
//
//   makemodel [--out DIR] [--animal KIND] [--length M]
//
// KIND is a word of the configuration key `animal` (HUMPBACK, MANATEE, BEAKED,
// DOLPHIN, BLUE, PILOT; default HUMPBACK); the file is the one the start-up
// opens for that kind (e.g. "Humpback-whale.dxf"). M is the body length in
// metres (default: a typical adult of the kind). Prints the file written.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DxfModelWriter.h"
#include "makeDir.h"

namespace {

struct Kind {
  const char* word;   // value of the configuration key `animal`
  const char* file;   // body model file the start-up opens
  float length;       // typical adult body length, m
};

const Kind kKinds[] = {
    {"HUMPBACK", "Humpback-whale.dxf", 13.0f}, {"MANATEE", "Manatee.dxf", 3.0f},
    {"BEAKED", "BeakedWhale.dxf", 6.0f},       {"DOLPHIN", "Dolphin.dxf", 2.5f},
    {"BLUE", "blue_whale.dxf", 24.0f},         {"PILOT", "pilot_whale.dxf", 5.5f},
};

int usage() {
  std::fprintf(stderr, "usage: makemodel [--out DIR] [--animal KIND] [--length M]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = ".";
  const Kind* kind = &kKinds[0];
  float length = 0.0f;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--out") == 0 && hasValue) {
      out = argv[++i];
    } else if (std::strcmp(argv[i], "--animal") == 0 && hasValue) {
      const char* word = argv[++i];
      kind = nullptr;
      for (const Kind& k : kKinds)
        if (std::strcmp(k.word, word) == 0) kind = &k;
      if (kind == nullptr) {
        std::fprintf(stderr, "makemodel: unknown animal %s\n", word);
        return usage();
      }
    } else if (std::strcmp(argv[i], "--length") == 0 && hasValue) {
      length = static_cast<float>(std::atof(argv[++i]));
      if (!(length > 0.0f)) return usage();
    } else {
      return usage();
    }
  }
  if (!makeDir(out)) {
    std::fprintf(stderr, "makemodel: cannot create %s\n", out.c_str());
    return 1;
  }
  DxfModelWriter writer;
  writer.length = length > 0.0f ? length : kind->length;
  const std::string path = out + "/" + kind->file;
  if (!writer.write(path.c_str())) {
    std::fprintf(stderr, "makemodel: cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("%s\n", path.c_str());
  return 0;
}
