/*
 * Counts the tokens a reader left unread and writes one line on an error stream for two cases:
 * entries beyond a file's declared count, and a raw record whose mean acceleration lies outside
 * the gravity band. Nothing that was loaded is changed.
 */
#include "RecordChecks.h"

#include <cstring>

#include "NumberText.h"
#include "TokenReader.h"

RestOfFile restOfFile(TokenReader& in) {
  RestOfFile rest;
  const char* b = nullptr;
  const char* e = nullptr;
  while (in.next(b, e)) {
    ++rest.tokens;
    // This is overwritten for every token, so only the last token decides it: a file ending in
    // "End" gives true, while "End" followed by any other token gives false.
    rest.endsWithEnd = e - b == 3 && std::memcmp(b, "End", 3) == 0;
  }
  return rest;
}

void reportBeyondCount(FILE* err, const char* fileName, const char* what, long long found,
                       long long declared) {
  // Nothing is printed at or under the count. For example, found 10 against declared 10 is silent,
  // and found 11 prints one line.
  if (found <= declared) return;
  std::fprintf(err,
               "%s: %lld %s in the file, the count declares %lld; those beyond it are not read\n",
               shownText(fileName).c_str(), found, what, declared);
}

namespace {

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

void checkRawRecord(const char* name, int samples, double meanG, FILE* err) {
  if (samples <= 0 || name == nullptr) return;
  checkGravity(name, meanG, err);
}
