// The include picture of docs/ARCHITECTURE.md holds for the whole tree, and
// the check finds an include that breaks it, naming the file, line and rule.
#include "IncludeRules.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "TempDirTest.h"

namespace {

// Runs the check on the real tree and turns each message into its own failure, so one run lists
// every broken include instead of stopping at the first. A rules file that cannot be read stops
// the test and shows its first problem.
TEST(IncludePicture, SourceTreeKeepsThePicture) {
  IncludeRules rules;
  std::vector<std::string> problems;
  ASSERT_TRUE(
      readIncludeRules(std::string(TAVRIX_SOURCE_DIR) + "/docs/ARCHITECTURE.md", rules, problems))
      << (problems.empty() ? std::string() : problems.front());
  rules.source = "docs/ARCHITECTURE.md";  // messages name it relative to the tree
  for (const std::string& p : checkIncludes(TAVRIX_SOURCE_DIR, rules)) ADD_FAILURE() << p;
}

class IncludeCheckTest : public TempDirTest {
 protected:
  // Writes name (folders made as needed) with text.
  void put(const std::string& name, const std::string& text) {
    // Makes each folder on the way, one per '/'. For "core/meet/a.h" it makes "core" and then
    // "core/meet". mkdir on a folder that already exists fails, and that is ignored.
    for (size_t at = name.find('/'); at != std::string::npos; at = name.find('/', at + 1))
      mkdir(name.substr(0, at).c_str(), 0755);
    writeFile(name, text);
  }
  // Reads ARCH.md from the working folder and hands its problems back when asked. It checks that
  // readIncludeRules returns true exactly when it reported no problem. The tree is checked even
  // after a failed read, with whatever rules were read.
  std::vector<std::string> check(std::vector<std::string>* ruleProblems = nullptr) {
    IncludeRules rules;
    std::vector<std::string> problems;
    const bool ok = readIncludeRules("ARCH.md", rules, problems);
    if (ruleProblems != nullptr) *ruleProblems = problems;
    EXPECT_EQ(ok, problems.empty());
    return checkIncludes(dir_, rules);
  }
};

// Lines 1-9 of the rules file below; the rules sit on lines 3 to 8.
const char* const kRules =
    "# picture\n"
    "```include-rules\n"
    "library gl = <GL/*> <tiffio.h>   # drawing libraries\n"
    "core ->\n"
    "top -> core gl\n"
    "core/meet*.cpp -> top/one.h     # where the parts meet\n"
    "tests -> *\n"
    "side -> core\n"
    "```\n";

// Each case sets up a small tree of files, checks it, and must get exactly the listed messages, in
// order.
TEST_F(IncludeCheckTest, EachIncludeIsHeldToTheRulesOfItsFile) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> expected;  // one entry per message: all its parts must appear
  };
  const std::string folderRule = "\"core ->\" (ARCH.md:4)";
  const Case cases[] = {
      {"own folder, listed folder, free system header, listed library",
       {{"core/a.h", "#pragma once\n"},
        {"core/b.cpp", "#include \"a.h\"\n#include <cstdio>\n"},
        {"top/one.h", "#include \"a.h\"\n#include <GL/gl.h>\n"}},
       {}},
      {"a folder that may not include another",
       {{"core/a.cpp", "// a\n#include \"one.h\"\n"}, {"top/one.h", ""}},
       {"core/a.cpp:2: includes top/one.h|" + folderRule}},
      {"a file exception allows one header, not its neighbour",
       {{"core/meetHere.cpp", "#include \"one.h\"\n#include \"two.h\"\n"},
        {"top/one.h", ""},
        {"top/two.h", ""}},
       {"core/meetHere.cpp:2: includes top/two.h|" + folderRule +
        ", \"core/meet*.cpp -> top/one.h\" (ARCH.md:6)"}},
      {"a library header where its group is not listed",
       {{"side/s.cpp", "  #  include <tiffio.h>\n"}},
       {"side/s.cpp:1: includes <tiffio.h> of the library group gl|\"side -> core\""}},
      {"relative includes resolve from the file's folder",
       {{"side/s.cpp", "#include \"../top/one.h\"\n"}, {"top/one.h", ""}},
       {"side/s.cpp:1: includes top/one.h"}},
      {"a header name that two folders use",
       {{"core/x.h", ""}, {"top/x.h", ""}, {"side/s.cpp", "#include \"x.h\"\n"}},
       {"side/s.cpp:1: \"x.h\" names more than one header (core/x.h, top/x.h)"}},
      {"a folder without a rule, reported once; build trees and hidden folders skipped",
       {{"extra/a.cpp", "#include \"one.h\"\n"},
        {"extra/b.cpp", ""},
        {"top/one.h", ""},
        {"build-x/a.cpp", "#include \"one.h\"\n"},
        {"out/CMakeCache.txt", ""},
        {"out/a.cpp", "#include \"one.h\"\n"},
        {".hidden/a.cpp", "#include \"one.h\"\n"}},
       {"extra/: no rule for this folder"}},
      {"anything for a folder that may include anything",
       {{"tests/t.cpp", "#include \"one.h\"\n#include <GL/glu.h>\n"}, {"top/one.h", ""}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(system("rm -rf ./* ./.hidden"), 0);
    put("ARCH.md", kRules);
    for (const auto& f : c.files) put(f.first, f.second);
    const std::vector<std::string> got = check();
    // Messages are matched to expectations by position, so the counts must agree first. The first
    // message is shown to explain a mismatch.
    ASSERT_EQ(got.size(), c.expected.size()) << (got.empty() ? "" : got.front());
    for (size_t i = 0; i < got.size(); ++i) {
      std::string parts = c.expected[i];
      // Splits the expectation at '|' and looks for each piece in the message. For "a|bc", the
      // pieces are "a" (at 0, bar 1) and "bc" (at 2, bar 4), and then at 5 ends the loop. The test
      // at <= size also checks a last empty piece.
      for (size_t at = 0, bar; at <= parts.size(); at = bar + 1) {
        bar = parts.find('|', at);
        if (bar == std::string::npos) bar = parts.size();
        EXPECT_NE(got[i].find(parts.substr(at, bar - at)), std::string::npos)
            << got[i] << "\nlacks: " << parts.substr(at, bar - at);
      }
    }
  }
}

TEST_F(IncludeCheckTest, RulesThatCannotBeReadAreReportedWithTheirLine) {
  std::vector<std::string> problems;
  // An indented line outside any fence is no rules block, so the only problem is the missing
  // block.
  put("ARCH.md", "# no block here\n    core -> top\n");
  check(&problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("no ```include-rules block"), std::string::npos) << problems[0];

  put("ARCH.md", "```include-rules\ncore top\nlibrary gl <GL/*>\nlibrary gl = GL/gl.h\n```\n");
  check(&problems);
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_NE(problems[0].find("ARCH.md:2: a rule is written"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("ARCH.md:3: a library group is written"), std::string::npos)
      << problems[1];
  EXPECT_NE(problems[2].find("ARCH.md:4: library headers are written in <...>"), std::string::npos)
      << problems[2];
}

}  // namespace
