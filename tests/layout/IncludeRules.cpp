/*
 * Reads include rules from a fenced include-rules block of a text file, then checks every #include
 * of every code file under a root against them. readIncludeRules fills an IncludeRules with
 * library groups ("library NAME = <header> ...") and rules ("WHO -> WHAT ..."). checkIncludes
 * hands both to a Checker, which lists the tree's code files once and, for each file, takes its
 * top folder's rule plus any path-glob rules that match the file. System includes are judged by
 * library group, and quoted includes by the tree file they resolve to. Problems come back as
 * readable lines, one per finding.
 */
#include "IncludeRules.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Splits on any run of whitespace, so a blank line gives an empty vector.
std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// '*' matches any run of characters other than '/'.
bool globMatch(const char* pattern, const char* name) {
  if (*pattern == '\0') return *name == '\0';
  if (*pattern == '*') {
    for (const char* n = name;; ++n) {
      if (globMatch(pattern + 1, n)) return true;
      if (*n == '\0' || *n == '/') return false;
    }
  }
  return *pattern == *name && globMatch(pattern + 1, name + 1);
}

std::string topFolder(const std::string& rel) {
  // With no '/', find gives npos and the whole path comes back, so a file at the root is its own
  // "folder".
  return rel.substr(0, rel.find('/'));
}

bool isCodeFile(const fs::path& p) {
  static const std::set<std::string> kExtensions = {".h", ".hpp", ".c", ".cc", ".cpp"};
  return kExtensions.count(p.extension().string()) > 0;
}

// Every code file under root, relative, with '/' separators, sorted.
std::vector<std::string> codeFiles(const fs::path& root) {
  std::vector<std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().filename().string();
    // Hidden folders and build trees (build*, or any folder CMake configured).
    if (it->is_directory() && (name.rfind('.', 0) == 0 || name.rfind("build", 0) == 0 ||
                               fs::exists(it->path() / "CMakeCache.txt"))) {
      // Skips this folder's contents but still visits its siblings.
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file() && isCodeFile(it->path()))
      files.push_back(fs::relative(it->path(), root).generic_string());
  }
  // The sorted list keeps the report order, and the list of ambiguous matches, the same from run
  // to run.
  std::sort(files.begin(), files.end());
  return files;
}

struct IncludeLine {
  int line;
  bool system;       // <...>
  std::string name;  // as written
};

std::vector<IncludeLine> includesOf(const fs::path& file) {
  // Only lines whose first non-blank text is #include match. Group 1 holds the opening delimiter,
  // which tells <...> from "...", and group 2 holds the name.
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<IncludeLine> out;
  std::ifstream in(file);
  std::string text;
  std::smatch m;
  for (int line = 1; std::getline(in, text); ++line) {
    if (std::regex_search(text, m, kInclude)) out.push_back({line, m[1] == "<", m[2]});
  }
  return out;
}

class Checker {
 public:
  Checker(const fs::path& root, const IncludeRules& rules) : root_(root), rules_(rules) {
    files_ = codeFiles(root);
  }

  std::vector<std::string> run() {
    std::set<std::string> unruled;
    for (const std::string& file : files_) {
      const std::string folder = topFolder(file);
      if (file.find('/') == std::string::npos) {
        problems_.push_back(file + ": a code file outside every folder; put it in one");
        continue;
      }
      const IncludeRule* folderRule = ruleFor(folder);
      if (folderRule == nullptr) {
        // insert reports true only the first time, so a folder with many files yields one problem.
        if (unruled.insert(folder).second)
          problems_.push_back(folder + "/: no rule for this folder in " + rules_.source +
                              "; add one to the include picture");
        continue;
      }
      std::vector<const IncludeRule*> applying = {folderRule};
      // Rules whose WHO holds a '/' are path globs that add permissions to the folder rule. Plain
      // folder names are matched only through ruleFor.
      for (const IncludeRule& r : rules_.rules)
        if (r.who.find('/') != std::string::npos && globMatch(r.who.c_str(), file.c_str()))
          applying.push_back(&r);
      for (const IncludeLine& inc : includesOf(root_ / file)) check(file, inc, applying);
    }
    return problems_;
  }

 private:
  const IncludeRule* ruleFor(const std::string& folder) const {
    for (const IncludeRule& r : rules_.rules)
      if (r.who == folder) return &r;
    return nullptr;
  }

  static bool lists(const std::vector<const IncludeRule*>& applying, const std::string& what) {
    for (const IncludeRule* r : applying)
      for (const std::string& w : r->what)
        if (w == what || w == "*") return true;
    return false;
  }

  std::string ruleNames(const std::vector<const IncludeRule*>& applying) const {
    std::string out;
    for (const IncludeRule* r : applying) {
      if (!out.empty()) out += ", ";
      out += "\"" + r->text + "\" (" + rules_.source + ":" + std::to_string(r->line) + ")";
    }
    return out;
  }

  // The project files a quoted include may name: the includer's own folder
  // first (as the compiler looks), then every file of the tree whose path
  // ends with the name.
  std::vector<std::string> resolve(const std::string& file, const std::string& name) const {
    // lexically_normal folds "../" and "./", so "../x/a.h" from "src/b.cpp" becomes "x/a.h".
    const fs::path local = (fs::path(file).parent_path() / name).lexically_normal();
    if (fs::is_regular_file(root_ / local)) return {local.generic_string()};
    std::vector<std::string> found;
    for (const std::string& f : files_)
      if (f == name ||
          (f.size() > name.size() && f.compare(f.size() - name.size(), name.size(), name) == 0 &&
           f[f.size() - name.size() - 1] == '/'))
        found.push_back(f);
    return found;
  }

  void check(const std::string& file, const IncludeLine& inc,
             const std::vector<const IncludeRule*>& applying) {
    const std::string where = file + ":" + std::to_string(inc.line) + ": ";
    if (inc.system) {
      for (const LibraryGroup& g : rules_.libraries)
        for (const std::string& p : g.patterns)
          if (globMatch(p.c_str(), inc.name.c_str()) && !lists(applying, g.name)) {
            problems_.push_back(
                where + "includes <" + inc.name + "> of the library group " + g.name +
                ", which the include picture does not allow here: " + ruleNames(applying));
            return;
          }
      return;
    }
    const std::vector<std::string> found = resolve(file, inc.name);
    // Names that match no tree file, such as generated headers, pass without a finding.
    if (found.empty()) return;  // not a header of this tree
    if (found.size() > 1) {
      std::string all;
      for (const std::string& f : found) all += (all.empty() ? "" : ", ") + f;
      problems_.push_back(where + "\"" + inc.name + "\" names more than one header (" + all +
                          "): which one is read depends on the search order; rename one");
      return;
    }
    const std::string& target = found.front();
    const std::string targetFolder = topFolder(target);
    // Includes within the same top folder are always allowed. Across folders, the target's folder
    // or its exact path must be listed.
    if (targetFolder == topFolder(file) || lists(applying, targetFolder) || lists(applying, target))
      return;
    problems_.push_back(where + "includes " + target +
                        ", which the include picture does not allow: " + ruleNames(applying));
  }

  fs::path root_;
  // Held by reference, so the rules must outlive the Checker; checkIncludes keeps it to one
  // expression.
  const IncludeRules& rules_;
  std::vector<std::string> files_;
  std::vector<std::string> problems_;
};

}  // namespace

bool readIncludeRules(const std::string& path, IncludeRules& rules,
                      std::vector<std::string>& problems) {
  // Starts from empty rules even on failure. The result is true only if a block was found and this
  // call added no problem.
  rules = IncludeRules();
  rules.source = path;
  std::ifstream in(path);
  if (!in) {
    problems.push_back(path + ": cannot be read");
    return false;
  }
  bool inBlock = false, seen = false;
  std::string text;
  const size_t before = problems.size();
  for (int line = 1; std::getline(in, text); ++line) {
    const std::vector<std::string> w = words(text);
    if (!inBlock) {
      // The opening fence must be alone on its line. Text outside blocks is ignored, and further
      // blocks are read too.
      if (w.size() == 1 && w[0] == "```include-rules") inBlock = seen = true;
      continue;
    }
    if (!w.empty() && w[0].rfind("```", 0) == 0) {
      inBlock = false;
      continue;
    }
    // '#' starts a comment anywhere on a rule line.
    const std::string rule = text.substr(0, text.find('#'));
    std::vector<std::string> r = words(rule);
    if (r.empty()) continue;
    const std::string where = path + ":" + std::to_string(line) + ": ";
    if (r[0] == "library") {
      if (r.size() < 4 || r[2] != "=") {
        problems.push_back(where + "a library group is written \"library NAME = <header> ...\"");
        continue;
      }
      LibraryGroup g{r[1], {}};
      for (size_t i = 3; i < r.size(); ++i) {
        // "<>" alone is too short, so each header needs at least one character between the
        // brackets.
        if (r[i].size() < 3 || r[i].front() != '<' || r[i].back() != '>')
          problems.push_back(where + "library headers are written in <...>: " + r[i]);
        else
          g.patterns.push_back(r[i].substr(1, r[i].size() - 2));
      }
      rules.libraries.push_back(g);
      continue;
    }
    if (r.size() < 2 || r[1] != "->") {
      problems.push_back(where + "a rule is written \"WHO -> WHAT ...\"");
      continue;
    }
    IncludeRule ir;
    ir.who = r[0];
    ir.what.assign(r.begin() + 2, r.end());
    // The text as written, without the comment and surrounding blanks.
    const size_t a = rule.find_first_not_of(" \t");
    const size_t b = rule.find_last_not_of(" \t");
    ir.text = rule.substr(a, b - a + 1);
    ir.line = line;
    rules.rules.push_back(ir);
  }
  // A file without any block counts as a problem even if it was read cleanly.
  if (!seen) problems.push_back(path + ": no ```include-rules block");
  return seen && problems.size() == before;
}

std::vector<std::string> checkIncludes(const std::string& root, const IncludeRules& rules) {
  return Checker(root, rules).run();
}
