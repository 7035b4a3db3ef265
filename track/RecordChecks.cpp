#include "RecordChecks.h"

#include <cstring>
#include <string>

#include "InputFile.h"
#include "NumberText.h"
#include "RawLayouts.h"
#include "TokenReader.h"

RestOfFile restOfFile(TokenReader& in) {
  RestOfFile rest;
  const char* b = nullptr;
  const char* e = nullptr;
  while (in.next(b, e)) {
    ++rest.tokens;
    rest.endsWithEnd = e - b == 3 && std::memcmp(b, "End", 3) == 0;
  }
  return rest;
}

void reportBeyondCount(FILE* err, const char* fileName, const char* what, long long found,
                       long long declared) {
  if (found <= declared) return;
  std::fprintf(err,
               "%s: %lld %s in the file, the count declares %lld; those beyond it are not read\n",
               shownText(fileName).c_str(), found, what, declared);
}

namespace {

// A text layout's file: `headerWords` tokens before the count, the count,
// `skipAfter` tokens after it (column names), then `perEntry` values per
// entry. Names the entries beyond the count.
void checkTextCount(const char* fileName, int headerWords, int skipAfter, int perEntry,
                    const char* what, FILE* err) {
  FILE* f = openInput(fileName, "r");
  if (f == nullptr) return;
  TokenReader in(f);
  in.skip(headerWords);
  const char* b = nullptr;
  const char* e = nullptr;
  int declared = 0;
  if (!in.next(b, e) || parseNumberToken(b, e, declared) != NumberCheck::Good || declared < 0 ||
      !in.skip(skipAfter)) {
    std::fclose(f);
    return;
  }
  const long long values = restOfFile(in).tokens;
  std::fclose(f);
  reportBeyondCount(err, fileName, what, entriesIn(values, perEntry), declared);
}

// One line when the mean length of the acceleration vector is far from the
// 1 g of gravity.
void checkGravity(const char* name, double meanG, FILE* err) {
  if (meanG >= kMinMeanGravity && meanG <= kMaxMeanGravity) return;
  std::fprintf(err,
               "%s: the accelerometer reads %g g on average, far from the 1 g of gravity "
               "(%g ... %g g expected); likely a wrong calibration file, a wrong layout or "
               "units other than g, or a file of zeros; the record is loaded as it is\n",
               shownText(name).c_str(), meanG, kMinMeanGravity, kMaxMeanGravity);
}

}  // namespace

void checkRawRecord(const char* name, int layout, int samples, double meanG, FILE* err) {
  if (samples <= 0 || name == nullptr) return;
  switch (layout) {
    case RAW_ASCII_AMD:
      // The count, then three blocks: seven values per sample.
      checkTextCount(name, 0, 0, 7, "samples", err);
      break;
    case RAW_ASCII_DMA:
      // A word, the count, seven column names, rows of seven.
      checkTextCount(name, 1, 7, 7, "rows", err);
      break;
    case RAW_ASCII_3FILES: {
      const char* suffix[3] = {"_acc.txt", "_mag.txt", "_pres.txt"};
      const int per[3] = {3, 3, 1};
      for (int i = 0; i < 3; ++i) {
        const std::string file = std::string(name) + suffix[i];
        checkTextCount(file.c_str(), 1, 0, per[i], "rows", err);
      }
      break;
    }
    default:
      break;
  }
  checkGravity(name, meanG, err);
}
