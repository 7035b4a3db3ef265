// The include picture of the source tree: which folder may include headers
// of which, read from the rules block of docs/ARCHITECTURE.md, and the check
// of every #include line of the tree against it.
//
// Rules block: a fenced block whose info string is "include-rules". Each line
// is a comment (from '#'), a library group or a rule:
//   library NAME = <pattern> ...   system headers of one library (GL, PortAudio, ...)
//   WHO -> WHAT ...                files of WHO may include headers of WHAT
// WHO is a top folder ("track") or files of one, "folder/pattern" where '*'
// matches any run of characters within a file name ("track/Session*.cpp").
// WHAT lists top folders, single headers ("reconstruction/acouSpeed.h"), library
// group names, or "*" (anything). Every file may include its own top folder;
// file rules add to the rule of their folder; every top folder that holds code
// needs a rule. A system header that no library group names is free.
#pragma once

#include <string>
#include <vector>

struct IncludeRule {
  std::string who;                // folder, or folder/pattern
  std::vector<std::string> what;  // folders, headers, library groups, "*"
  std::string text;               // the rule line as written
  int line = 0;                   // its line in the rules file
};

struct LibraryGroup {
  std::string name;
  std::vector<std::string> patterns;  // header names as written in <...>, '*' wildcards
};

struct IncludeRules {
  std::string source;  // the file the rules were read from, as given
  std::vector<IncludeRule> rules;
  std::vector<LibraryGroup> libraries;
};

// Reads the rules block of the file at path. Returns false with one message
// per problem (no block, a line that is no rule) in problems.
bool readIncludeRules(const std::string& path, IncludeRules& rules,
                      std::vector<std::string>& problems);

// Checks every code file (.h, .hpp, .c, .cc, .cpp) under root, skipping hidden
// folders and build trees (named build*, or holding a CMakeCache.txt). Returns
// one message per include that breaks the picture, naming the file, the line
// and the rule ("formats/Fixes.cpp:16: ..."), per code folder without a rule,
// and per include that names headers of more than one folder.
std::vector<std::string> checkIncludes(const std::string& root, const IncludeRules& rules);
