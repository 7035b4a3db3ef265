// makemodel: writes the simulated whale body model as the ASCII DXF file that
// the program reads for an animal kind, so that "Show Animal" has a body to
// draw.
//
//   makemodel [--out DIR] [--animal KIND] [--length M]
//
// KIND is a word of the configuration key `animal` (HUMPBACK, MANATEE, BEAKED,
// DOLPHIN, BLUE, PILOT; default HUMPBACK); the file is the one the start-up
// opens for that kind (e.g. "Humpback-whale.dxf"). M is the body length in
// metres (default: a typical adult of the kind); the shape is the kind's
// either way. Prints the file written. The build runs it for every kind into
// the program's data folder (share/tavrix3d/models).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DxfModelWriter.h"
#include "makeDir.h"

namespace {

// Typical adults, as fractions of the body length: the humpback is stout with
// flippers nearly a third of its length; the blue whale long and slender with
// short flippers and a tiny dorsal fin far back; beaked whales cigar-shaped
// with small flippers and a small fin two thirds back; pilot whales round with
// long flippers and a broad fin well forward; dolphins with a tall fin at
// mid-body; the manatee rotund, with no dorsal fin and a rounded paddle for a
// tail, drawn in the axes the scene expects of a manatee.
struct Kind {
  const char* word;   // value of the configuration key `animal`
  const char* file;   // body model file the start-up opens
  float length;       // typical adult body length, m
  double width, height, flipper, dorsal, dorsalAt, flukeSpan, flukeNotch;
  DxfModelWriter::Axes axes;
};

constexpr DxfModelWriter::Axes kAnimal = DxfModelWriter::Axes::Animal;
const Kind kKinds[] = {
    // word       file                  L      width height flipper dorsal at    span  notch
    {"HUMPBACK", "Humpback-whale.dxf", 13.0f, 0.16, 0.13, 0.28, 0.05, 0.3, 0.32, 0.05, kAnimal},
    {"MANATEE", "Manatee.dxf", 3.0f, 0.26, 0.20, 0.12, 0.0, 0.3, 0.26, 0.16,
     DxfModelWriter::Axes::Manatee},
    {"BEAKED", "BeakedWhale.dxf", 6.0f, 0.15, 0.15, 0.08, 0.04, 0.32, 0.24, 0.05, kAnimal},
    {"DOLPHIN", "Dolphin.dxf", 2.5f, 0.15, 0.17, 0.14, 0.10, 0.5, 0.26, 0.06, kAnimal},
    {"BLUE", "blue_whale.dxf", 24.0f, 0.11, 0.10, 0.12, 0.012, 0.22, 0.24, 0.05, kAnimal},
    {"PILOT", "pilot_whale.dxf", 5.5f, 0.17, 0.17, 0.18, 0.08, 0.62, 0.24, 0.06, kAnimal},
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
  writer.width = kind->width;
  writer.height = kind->height;
  writer.flipper = kind->flipper;
  writer.dorsal = kind->dorsal;
  writer.dorsalAt = kind->dorsalAt;
  writer.flukeSpan = kind->flukeSpan;
  writer.flukeNotch = kind->flukeNotch;
  writer.axes = kind->axes;
  const std::string path = out + "/" + kind->file;
  if (!writer.write(path.c_str())) {
    std::fprintf(stderr, "makemodel: cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("%s\n", path.c_str());
  return 0;
}
