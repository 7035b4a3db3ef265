#include "ConfigRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "SessionSettings.h"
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

std::string readConfigText(Session& wp, const std::string& text, ConfigResult* result,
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

namespace {

// The central objects started by the current test; deleted when it ends, so
// that a test program's runs do not pile up (the program itself keeps its one
// object to the end).
std::vector<Session*>& testRuns() {
  static std::vector<Session*> runs;
  return runs;
}

class RunReleaser : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override {
    for (Session* wp : testRuns()) delete wp;
    testRuns().clear();
  }
};

// Installed with the first start-up of a test program.
void keepUntilTestEnd(Session* wp) {
  static const bool installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new RunReleaser);
    return true;
  }();
  (void)installed;
  testRuns().push_back(wp);
}

}  // namespace

Session* startWithFile(SessionSettings* gui, char* configName) {
  auto* wp = new Session(configName, gui);
  keepUntilTestEnd(wp);
  return wp;
}

Session* startWithConfig(SessionSettings* gui, const std::string& text, const char* name) {
  {
    std::ofstream out(name, std::ios::binary);
    out << text;
  }
  char configName[kStartNameSize] = {};
  boundedCopy(configName, kStartNameSize, name);
  return startWithFile(gui, configName);
}
