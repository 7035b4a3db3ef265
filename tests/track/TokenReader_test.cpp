// The buffered word and number reader of the raw text layouts: numbers as
// strtof reads them (bit for bit, also across block boundaries), failed reads
// that keep the value, bounded words.
#include "TempDirTest.h"
#include "TokenReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

class TokenReaderTest : public TempDirTest {};

bool sameFloat(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

TEST_F(TokenReaderTest, NumbersReadAsStrtofDoes) {
  const char* texts[] = {"0",         "-0",        "1.5",        "+1.5",       "-0.123456",
                         "123456.789012", "1e3",   "-2.5E-2",    "3.",         ".5",
                         "0.000001",  "16777217",  "0.1",        "2.00000011920928955078125",
                         "99999999999999999999",   "1.00000005960464477539", "7.038531e-26", "3.4e38",
                         "0.000000000000000000000000000000000000001", "inf", "-nan"};
  std::string file;
  for (const char* t : texts) file += std::string(t) + "\n";
  writeFile("n.txt", file);
  FILE* f = std::fopen("n.txt", "r");
  ASSERT_NE(f, nullptr);
  TokenReader in(f);
  for (const char* t : texts) {
    float v = 12345.0f;
    ASSERT_TRUE(in.readFloat(v)) << t;
    EXPECT_TRUE(sameFloat(v, std::strtof(t, nullptr))) << t << " read " << v;
  }
  float v = 1.0f;
  EXPECT_FALSE(in.readFloat(v));  // end of the file
  std::fclose(f);
}

// Many numbers in the forms the layouts hold, across several blocks of the
// reader: every value is the correctly rounded float, as strtof gives.
TEST_F(TokenReaderTest, ManyNumbersAcrossBlocks) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> small(-4.0, 4.0), large(-2000.0, 2000.0);
  std::vector<std::string> texts;
  char buf[64];
  const char* formats[] = {"%.6f", "%.9g", "%.3f", "%.17g", "%.12f"};
  for (int i = 0; i < 150000; ++i) {
    const double x = (i % 3 == 0) ? large(rng) : small(rng);
    std::snprintf(buf, sizeof buf, formats[i % 5], x);
    texts.push_back(buf);
  }
  std::string file;
  for (size_t i = 0; i < texts.size(); ++i) file += texts[i] + ((i % 7 == 6) ? "\n" : "  ");
  ASSERT_GT(file.size(), 1u << 20);  // more than one block of the reader
  writeFile("many.txt", file);
  FILE* f = std::fopen("many.txt", "r");
  ASSERT_NE(f, nullptr);
  TokenReader in(f);
  int wrong = 0;
  for (const std::string& t : texts) {
    float v = 0.0f;
    ASSERT_TRUE(in.readFloat(v));
    if (!sameFloat(v, std::strtof(t.c_str(), nullptr)) && ++wrong < 5) ADD_FAILURE() << t << " read " << v;
  }
  EXPECT_EQ(wrong, 0);
  std::fclose(f);
}

// A token that is not a number is consumed and leaves the value; a number
// followed by letters gives its numeric beginning; integers are bounded.
TEST_F(TokenReaderTest, FailedReadsKeepTheValue) {
  writeFile("m.txt", "abc 1.5abc 42 99999999999 -7x");
  FILE* f = std::fopen("m.txt", "r");
  ASSERT_NE(f, nullptr);
  TokenReader in(f);
  float v = 3.0f;
  ASSERT_TRUE(in.readFloat(v));
  EXPECT_EQ(v, 3.0f);
  ASSERT_TRUE(in.readFloat(v));
  EXPECT_EQ(v, 1.5f);
  int n = 5;
  ASSERT_TRUE(in.readInt(n));
  EXPECT_EQ(n, 42);
  ASSERT_TRUE(in.readInt(n));
  EXPECT_EQ(n, 42);  // out of the int range: unchanged
  ASSERT_TRUE(in.readInt(n));
  EXPECT_EQ(n, -7);
  EXPECT_FALSE(in.readInt(n));
  std::fclose(f);
}

TEST_F(TokenReaderTest, WordsAreBounded) {
  writeFile("w.txt", "short averyveryverylongwordindeed\tx");
  FILE* f = std::fopen("w.txt", "r");
  ASSERT_NE(f, nullptr);
  TokenReader in(f);
  char word[8];
  bool cut = true;
  ASSERT_TRUE(in.word(word, sizeof word, &cut));
  EXPECT_STREQ(word, "short");
  EXPECT_FALSE(cut);
  ASSERT_TRUE(in.word(word, sizeof word, &cut));
  EXPECT_STREQ(word, "averyve");
  EXPECT_TRUE(cut);
  ASSERT_TRUE(in.word(word, sizeof word, &cut));
  EXPECT_STREQ(word, "x");
  EXPECT_FALSE(in.word(word, sizeof word, &cut));
  std::fclose(f);
}
