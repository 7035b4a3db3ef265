// The buffered reader of the text files: numbers as strtof reads them (bit
// for bit, also across block boundaries), tokens that are not wholly finite
// numbers refused and counted with their line, bounded words, characters
// mixed with tokens, and tokens longer than the buffer.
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
  const char* texts[] = {"0",
                         "-0",
                         "1234567.1234567",  // the longest digit runs converted in place
                         "-9999999.9999999",
                         "0000000.0000001",
                         "12345678.5",  // eight digits before or after the point
                         "-0.12345678",
                         "1.5",
                         "+1.5",
                         "-0.123456",
                         "123456.789012",
                         "1e3",
                         "-2.5E-2",
                         "3.",
                         ".5",
                         "0.000001",
                         "16777217",
                         "0.1",
                         "2.00000011920928955078125",
                         "99999999999999999999",
                         "1.00000005960464477539",
                         "7.038531e-26",
                         "3.4e38",
                         "0.000000000000000000000000000000000000001",
                         "1e-50",
                         "0x1.8p1"};
  std::string file;
  for (const char* t : texts) file += std::string(t) + "\n";
  writeFile("n.txt", file);
  FILE* f = std::fopen("n.txt", "r");
  ASSERT_NE(f, nullptr);
  TokenReader in(f);
  for (const char* t : texts) {
    float v = 12345.0f;
    ASSERT_EQ(in.readFloat(v), NumberRead::Good) << t;
    EXPECT_TRUE(sameFloat(v, std::strtof(t, nullptr))) << t << " read " << v;
  }
  float v = 1.0f;
  EXPECT_EQ(in.readFloat(v), NumberRead::End);
  EXPECT_EQ(in.tally().count(), 0);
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
    ASSERT_EQ(in.readFloat(v), NumberRead::Good);
    if (!sameFloat(v, std::strtof(t.c_str(), nullptr)) && ++wrong < 5) ADD_FAILURE() << t << " read " << v;
  }
  EXPECT_EQ(wrong, 0);
  std::fclose(f);
}

// A token that is not wholly a finite number of the type is consumed, leaves
// the value, and is counted; the first one is kept with its line, also when
// it lies beyond the first block of the reader.
TEST_F(TokenReaderTest, BadTokensAreRefusedAndCountedWithTheirLine) {
  const struct {
    const char* token;
    bool isInt;
    bool good;
    NumberCheck why;
  } cases[] = {
      {"1,2", false, false, NumberCheck::NotANumber},   // a comma-separated pair
      {"3abc", false, false, NumberCheck::NotANumber},  // trailing letters
      {"abc", false, false, NumberCheck::NotANumber},
      {"nan", false, false, NumberCheck::NotFinite},
      {"-inf", false, false, NumberCheck::NotFinite},
      {"1e39", false, false, NumberCheck::OutOfRange},  // beyond float
      {"+2.5", false, true, NumberCheck::Good},
      {"42", true, true, NumberCheck::Good},
      {"-7x", true, false, NumberCheck::NotANumber},
      {"1.5", true, false, NumberCheck::NotANumber},
      {"99999999999", true, false, NumberCheck::OutOfRange},
  };
  // One token a line, after enough filler lines to cross a block.
  std::string file;
  const int filler = 200000;
  for (int i = 0; i < filler; ++i) file += "0.5 0.25\n";
  for (const auto& c : cases) file += std::string(c.token) + "\n";
  writeFile("m.txt", file);
  FILE* f = std::fopen("m.txt", "r");
  ASSERT_NE(f, nullptr);
  TokenReader in(f);
  float skip = 0.0f;
  for (int i = 0; i < 2 * filler; ++i) ASSERT_EQ(in.readFloat(skip), NumberRead::Good);
  int bad = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    int n = 5;
    float v = 3.0f;
    const NumberRead r = c.isInt ? in.readInt(n) : in.readFloat(v);
    EXPECT_EQ(r, c.good ? NumberRead::Good : NumberRead::Bad);
    if (!c.good) {
      ++bad;
      EXPECT_EQ(n, 5);
      EXPECT_EQ(v, 3.0f);
    }
    EXPECT_EQ(in.line(), filler + 1 + (&c - cases));
  }
  EXPECT_EQ(in.readFloat(skip), NumberRead::End);
  EXPECT_EQ(in.tally().count(), bad);
  EXPECT_EQ(in.tally().firstLine(), filler + 1);
  EXPECT_STREQ(in.tally().firstToken(), "1,2");
  std::fclose(f);

  // Each reason as the tally reports it.
  for (const auto& c : cases) {
    if (c.good) continue;
    const char* text = c.token;
    float fv = 0.0f;
    int iv = 0;
    const NumberCheck got = c.isInt ? parseNumberText(text, iv) : parseNumberText(text, fv);
    EXPECT_EQ(got, c.why) << text;
  }
}

// File text quoted in a console line: printable text and whole UTF-8
// characters as they are, every other byte as \xNN, long texts cut; the
// tally's first token (what the readers' lines quote) is shown the same way.
TEST_F(TokenReaderTest, QuotedFileTextShowsOnlyPrintableText) {
  const struct {
    std::string text;
    size_t max;
    const char* shown;
  } cases[] = {
      {"0.5abc", 0, "0.5abc"},
      {"caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x90\x8B", 0, "caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x90\x8B"},
      {std::string("a\0b\tc\x7F", 6), 0, "a\\x00b\\x09c\\x7F"},
      {"\xFF\xFE" "1.5", 0, "\\xFF\\xFE" "1.5"},
      {"\xC3", 0, "\\xC3"},                      // a character cut short
      {"\xC0\xAF", 0, "\\xC0\\xAF"},              // an overlong form of '/'
      {"\xC2\x85", 0, "\\xC2\\x85"},              // a C1 control character
      {"\xED\xA0\x80", 0, "\\xED\\xA0\\x80"},      // a surrogate
      {"abcdefgh", 5, "abcde..."},
      {"abcde", 5, "abcde"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shownText(c.text.data(), c.text.data() + c.text.size(), c.max), c.shown) << c.shown;
  }

  // Binary garbage where a number belongs (a speed file that is no text).
  writeFile("g.txt", std::string("1.5\n\x01\x9C\xFF\x1B[2J\xE9x 2\n", 14));
  FILE* f = std::fopen("g.txt", "r");
  ASSERT_NE(f, nullptr);
  TokenReader in(f);
  float v = 0.0f;
  EXPECT_EQ(in.readFloat(v), NumberRead::Good);
  EXPECT_EQ(in.readFloat(v), NumberRead::Bad);
  EXPECT_EQ(v, 1.5f);
  std::fclose(f);
  EXPECT_STREQ(in.tally().firstToken(), "\\x01\\x9C\\xFF\\x1B[2J\\xE9x");
  StreamCapture err(2);
  in.tally().report(stderr, "g.txt", "each left without a value");
  EXPECT_EQ(err.finish(),
            "g.txt: 1 bad value, first at line 2 (\"\\x01\\x9C\\xFF\\x1B[2J\\xE9x\" not a number); "
            "each left without a value\n");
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

// Characters read one at a time across blocks, then tokens: the line ends
// read as characters count toward the line of a refused token, and a
// character read after a token is the one that ended it.
TEST_F(TokenReaderTest, CharactersThenTokensKeepTheLine) {
  const std::string head = "title " + std::string((1 << 20) + 1000, 'x');  // more than a block
  writeFile("c.txt", head + "\n\"1 2\"\n3 bad\n");
  FILE* f = std::fopen("c.txt", "r");
  ASSERT_NE(f, nullptr);
  TokenReader in(f);
  std::string first;
  for (int c = in.get(); c != EOF && c != '\n'; c = in.get()) first += static_cast<char>(c);
  EXPECT_EQ(first, head);
  EXPECT_EQ(in.get(), '"');
  int v = 0;
  EXPECT_EQ(in.readInt(v), NumberRead::Good);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(in.readInt(v), NumberRead::Bad);  // 2"
  EXPECT_EQ(in.line(), 2);
  EXPECT_EQ(in.readInt(v), NumberRead::Good);
  EXPECT_EQ(v, 3);
  EXPECT_EQ(in.get(), ' ');
  EXPECT_EQ(in.readInt(v), NumberRead::Bad);
  EXPECT_EQ(in.line(), 3);
  EXPECT_EQ(in.get(), '\n');
  EXPECT_EQ(in.get(), EOF);
  EXPECT_EQ(in.get(), EOF);
  EXPECT_EQ(in.tally().count(), 2);
  EXPECT_EQ(in.tally().firstLine(), 2);
  EXPECT_STREQ(in.tally().firstToken(), "2\"");
  std::fclose(f);
}

// A token longer than the reader's buffer is one token: it is cut, and the
// rest of it is not taken as the next token, by any kind of read.
TEST_F(TokenReaderTest, TokenLongerThanTheBufferIsOneToken) {
  const std::string huge((2 << 20) + 5, 'a');
  writeFile("h.txt", huge + " 7\n" + huge + "\n" + huge + "\n1.5 " + huge + " z");
  FILE* f = std::fopen("h.txt", "r");
  ASSERT_NE(f, nullptr);
  TokenReader in(f);
  char word[8];
  bool cut = false;
  ASSERT_TRUE(in.word(word, sizeof word, &cut));
  EXPECT_STREQ(word, "aaaaaaa");
  EXPECT_TRUE(cut);
  int n = 0;
  EXPECT_EQ(in.readInt(n), NumberRead::Good);
  EXPECT_EQ(n, 7);
  EXPECT_TRUE(in.skip(1));
  EXPECT_EQ(in.get(), '\n');
  float v = 0.0f;
  EXPECT_EQ(in.readFloat(v), NumberRead::Bad);
  EXPECT_EQ(in.line(), 3);
  EXPECT_EQ(in.readFloat(v), NumberRead::Good);
  EXPECT_EQ(v, 1.5f);
  EXPECT_EQ(in.readFloat(v), NumberRead::Bad);
  ASSERT_TRUE(in.word(word, sizeof word, &cut));
  EXPECT_STREQ(word, "z");
  EXPECT_FALSE(cut);
  EXPECT_FALSE(in.word(word, sizeof word, &cut));
  EXPECT_STREQ(word, "");
  EXPECT_EQ(in.tally().count(), 2);
  std::fclose(f);
}
