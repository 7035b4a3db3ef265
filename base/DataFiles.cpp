#include "DataFiles.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "InputFile.h"

namespace {

// The folder of the running program ("" when the system does not say).
std::string programFolder() {
  std::string path(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", &path[0], path.size());
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return std::string();
  path.resize(static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool opens(const std::string& path) {
  FILE* f = openInput(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

}  // namespace

std::vector<std::string> dataFolders() {
  const char* named = std::getenv("TAVRIX3D_DATA");
  if (named != nullptr && *named != '\0') {
    std::string folder = named;
    // A relative name is taken from the folder the program started in.
    if (folder[0] != '/') {
      char here[4096];
      if (getcwd(here, sizeof here) != nullptr) folder = std::string(here) + "/" + folder;
    }
    return {folder};
  }
  const std::string program = programFolder();
  if (program.empty()) return {};
  // The folder above the program's, written out (no "/.." in a line that names
  // a file found there).
  const std::string above = program.substr(0, program.rfind('/'));
  return {program + "/share/tavrix3d", above + "/share/tavrix3d"};
}

std::string findDataFile(const char* name, const char* sub) {
  if (name == nullptr || *name == '\0') return std::string();
  if (opens(name)) return name;
  for (const std::string& folder : dataFolders()) {
    const std::string path = folder + "/" + sub + "/" + name;
    if (opens(path)) return path;
  }
  return std::string();
}
