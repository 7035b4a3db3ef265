#include "ConfigRun.h"

#include <fstream>

#include "GUIstruct.h"
#include "constants.h"

FILE* textStream(const std::string& text) {
  FILE* f = std::tmpfile();
  if (f == nullptr) return nullptr;
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  return f;
}

std::string streamText(FILE* stream) {
  std::fflush(stream);
  long end = std::ftell(stream);
  std::string text;
  if (end <= 0) return text;
  text.resize(static_cast<size_t>(end));
  std::rewind(stream);
  size_t got = std::fread(&text[0], 1, text.size(), stream);
  text.resize(got);
  std::fseek(stream, 0, SEEK_END);
  return text;
}

std::string readConfigText(whalePath& wp, const std::string& text, ConfigResult* result,
                           const char* configName) {
  FILE* cfg = textStream(text);
  FILE* err = std::tmpfile();
  ConfigResult r = wp.readConfiguration(cfg, configName, err);
  if (result != nullptr) *result = r;
  std::string out = streamText(err);
  std::fclose(err);
  std::fclose(cfg);
  return out;
}

whalePath* startWithConfig(GUIstruct* gui, const std::string& text, const char* name) {
  {
    std::ofstream out(name, std::ios::binary);
    out << text;
  }
  char configName[kConfigNameSize] = {};
  boundedCopy(configName, kConfigNameSize, name);
  return new whalePath(configName, gui);
}
