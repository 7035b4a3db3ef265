// Raw tag-data loaders of Track: the binary DTAG record file with its
// calibration file, Acousonde .MT channel files and three text layouts, and
// the first track state derived from them.
//
// Every reader fills the raw channels rawAccX ... rawMagZ (tag coordinates,
// accelerometer in g, magnetometer in field units) and rawDepth (m, positive
// down), decimates them by the shared record's rawSmooth and returns the
// decimated sample count. Counts and sizes read from files are bounded before
// use: a count is refused when not positive and cut to what the file can hold.
#include "Track.h"

#include "GUIstruct.h"
#include "MTHeader.h"
#include "Matrix.h"
#include "TokenReader.h"
#include "fileSize.h"

#include <sys/types.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kHeaderWordSize = 20;   // header and calibration words: 19 characters
constexpr int kShortWordSize = 15;    // words of the three-file layout: 14 characters
constexpr int kBinaryHeaderSize = 512;  // binary DTAG header with its NUL, at most
constexpr int kDtagRecordBytes = 24;    // twelve 16-bit words
constexpr int kAcouNameSize = 30;       // Acousonde channel file name: 29 characters
constexpr int kComposeSize = 128;       // scratch for composed names

void reportOpenFailure(const char* name) { std::fprintf(stderr, "Failed to open %s\n", name); }

// Opens name with mode; reports the failure and gives nullptr when it cannot.
FILE* openReported(const char* name, const char* mode) {
  FILE* f = std::fopen(name, mode);
  if (!f) reportOpenFailure(name);
  return f;
}

// Replaces a channel by a fresh zeroed array of n floats (a failed read then
// leaves 0).
void freshChannel(float*& channel, int n) {
  delete[] channel;
  channel = new float[n > 0 ? n : 0]();
}

void releaseChannel(float*& channel) {
  delete[] channel;
  channel = nullptr;
}

// Gives the seven motion and depth channels rawAccX ... rawMagZ, rawDepth
// fresh zeroed arrays of n floats each.
void freshMotionChannels(Track& t, int n) {
  freshChannel(t.rawAccX, n);
  freshChannel(t.rawAccY, n);
  freshChannel(t.rawAccZ, n);
  freshChannel(t.rawMagX, n);
  freshChannel(t.rawMagY, n);
  freshChannel(t.rawMagZ, n);
  freshChannel(t.rawDepth, n);
}

// Hamming-window decimation of the first n samples by k; a record too short
// for one output, or a factor below 1, leaves 0 samples.
int decimate(float*& channel, int n, int k) {
  if (k < 1 || n < 2 * k) {
    releaseChannel(channel);
    return 0;
  }
  const int m = TwMatrix::reduceVec(k, channel, n);
  return m > 0 ? m : 0;
}

// Decimates the first n samples of the seven motion and depth channels by k;
// returns the decimated count (the same for every channel).
int decimateMotionChannels(Track& t, int n, int k) {
  decimate(t.rawAccX, n, k);
  decimate(t.rawAccY, n, k);
  decimate(t.rawAccZ, n, k);
  decimate(t.rawMagX, n, k);
  decimate(t.rawMagY, n, k);
  decimate(t.rawMagZ, n, k);
  return decimate(t.rawDepth, n, k);
}

// A count read from a file: refused (0) when not positive, and cut to what a
// file of `bytes` bytes can hold when every item takes at least `bytesPerItem`.
int boundCount(int n, long long bytes, int bytesPerItem) {
  if (n <= 0) return 0;
  const long long cap = bytes / bytesPerItem;
  if (n > cap) {
    std::fprintf(stderr, "COUNT %d CUT TO %lld\n", n, cap);
    return static_cast<int>(cap);
  }
  return n;
}

// A word read into a bounded buffer, with a warning when it was cut.
bool readWord(TokenReader& in, char* out, int size) {
  bool cut = false;
  if (!in.word(out, size, &cut)) {
    out[0] = '\0';
    return false;
  }
  if (cut) std::fprintf(stderr, "LONG WORD CUT TO %s\n", out);
  return true;
}

// Bounded copy of the token [b, e) into out.
void copyToken(const char* b, const char* e, char* out, int size) {
  int n = static_cast<int>(e - b);
  if (n > size - 1) {
    n = size - 1;
  }
  std::memcpy(out, b, static_cast<size_t>(n));
  out[n] = '\0';
}

inline short le16(const unsigned char* p) {
  return static_cast<short>(static_cast<unsigned short>(p[0] | (p[1] << 8)));
}

// Composes "base + suffix" into out; false when it does not fit `limit`
// characters.
bool composeName(char* out, int outSize, int limit, const char* fmt, const char* base, int number) {
  const int n = std::snprintf(out, static_cast<size_t>(outSize), fmt, base, number);
  return n >= 0 && n <= limit && n < outSize;
}

// Text rows of depth, magnetometer x y z, accelerometer x y z. Bounds the row
// count n read from a file of `bytes` bytes (seven numbers per row, each at
// least one character and a separator), gives the seven channels that many
// zeroed samples and reads the rows into them; a row the file does not hold
// stays 0. Returns the bounded count.
int readDepthMagAccRows(Track& t, TokenReader& in, int n, long long bytes) {
  n = boundCount(n, bytes, 14);
  freshMotionChannels(t, n);
  bool more = true;
  for (int i = 0; i < n && more; ++i) {
    more = in.readFloat(t.rawDepth[i]) && in.readFloat(t.rawMagX[i]) && in.readFloat(t.rawMagY[i]) &&
           in.readFloat(t.rawMagZ[i]) && in.readFloat(t.rawAccX[i]) && in.readFloat(t.rawAccY[i]) &&
           in.readFloat(t.rawAccZ[i]);
  }
  return n;
}

}  // namespace

void Track::loadRawTagData(const char* name, int fileNumber, int& count, int layout) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) tagToAnimal[r][c] = (r == c) ? 1.0f : 0.0f;

  count = 0;
  if (layout == RAW_BINARY_DTAG) count = loadBinaryRaw(name);
  if (layout == RAW_ASCII_AMD) count = loadAskiiAMd(name);
  if (layout == RAW_ASCII_3FILES) count = loadAskii3files(name);
  std::fprintf(stderr, "Load Tp %d\n", layout);
  if (layout == RAW_ACOUSONDE) LoadAcouFiles(name, fileNumber, count);
  std::fprintf(stderr, "DONE with ACOU  len %d\n", count);
  if (layout == RAW_ASCII_DMA) count = loadAskiiDMA(name);
  std::fprintf(stderr, "Load DTAG 2\n");
  // A record too short for one decimated sample holds no samples.
  if (count < 0) count = 0;

  allocTrackMem(count);
  delete[] accelUnit;
  delete[] magUnit;
  delete[] eastRef;
  delete[] northRef;
  accelUnit = new float[count][3]();
  magUnit = new float[count][3]();
  eastRef = new float[count][3]();
  northRef = new float[count][3]();

  for (int i = 0; i < count; ++i) {
    const float a[3] = {rawAccX[i], rawAccY[i], rawAccZ[i]};
    const float m[3] = {rawMagX[i], rawMagY[i], rawMagZ[i]};
    const float aLen = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const float mLen = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    dynAccel[i] = aLen;
    // A zero reading (a sample the file did not hold) gives a zero unit vector.
    for (int c = 0; c < 3; ++c) {
      accelUnit[i][c] = aLen > 0.0f ? a[c] / aLen : 0.0f;
      magUnit[i][c] = mLen > 0.0f ? m[c] / mLen : 0.0f;
    }
    // East is unit(A x M) and north -unit(A x east): with the left-handed
    // component triad of the tag channels these are the magnetic east and
    // north directions in tag coordinates.
    TwMatrix::crossProd(a, m, eastRef[i]);
    float an[3];
    TwMatrix::crossProd(a, eastRef[i], an);
    for (int c = 0; c < 3; ++c) northRef[i][c] = -an[c];
  }

  avgMagAngle = calcAverageMagAngle(400, count / 2);
  std::fprintf(stderr, "CALC AVERAGE MAG");

  double sum = 0.0;
  float smallest = 100.0f, largest = -100.0f;
  for (int i = 0; i < count; ++i) {
    sum += dynAccel[i];
    if (dynAccel[i] < smallest) smallest = dynAccel[i];
    if (dynAccel[i] > largest) largest = dynAccel[i];
  }
  const double mean = sum / count;  // not a number for an empty record, as printed
  for (int i = 0; i < count; ++i) dynAccel[i] = static_cast<float>((dynAccel[i] - mean) * 9.8);
  std::fprintf(stderr, "ACCEL  Avg%g %g %g\n", mean, smallest, largest);

  releaseChannel(rawAccX);
  releaseChannel(rawAccY);
  releaseChannel(rawAccZ);
  releaseChannel(rawMagX);
  releaseChannel(rawMagY);
  releaseChannel(rawMagZ);

  // The record's duration: samples times seconds per (decimated) sample.
  const double lengthSec = static_cast<double>(count) * gui->rawSmooth / gui->rawSampleRate;
  std::fprintf(stderr, "Track\tLen (sec) %.1f\n", lengthSec);

  sampleInterval = static_cast<float>(gui->rawSmooth) / gui->rawSampleRate;
  gui->sampleRate = 1.0f / sampleInterval;
  // Seconds per sample follow the raw time base, also when the configuration
  // named a smooth factor.
  gui->secPerSample = sampleInterval;
  std::fprintf(stderr, "RAW load SAMPLE RATE %g\n", gui->sampleRate);

  float deepest = 0.0f;
  for (int j = 0; j < count; ++j) {
    x[j] = j * sampleInterval;
    y[j] = 0.0f;
    z[j] = -rawDepth[j];
    if (rawDepth[j] > deepest) deepest = rawDepth[j];
  }
  gravityDir[0] = 0.0f;
  gravityDir[1] = 0.0f;
  gravityDir[2] = 1.0f;
  gui->bottomZ = -deepest;
  std::fprintf(stderr, "MAX DEPTH %g\n", deepest);
  tagAzimuth = 0.0f;
}

// ---- binary DTAG -------------------------------------------------------------

bool Track::loadCal(const char* fileName) {
  FILE* f = openReported(fileName, "r");
  if (!f) return false;
  TokenReader in(f);
  char word[kHeaderWordSize];
  readWord(in, word, sizeof word);
  readWord(in, word, sizeof word);
  for (int axis = 0; axis < 3; ++axis) {
    in.readFloat(accCal[axis][0]);
    in.readFloat(accCal[axis][1]);
  }
  readWord(in, word, sizeof word);
  for (int axis = 0; axis < 3; ++axis) {
    in.readFloat(magCal[axis][0]);
    in.readFloat(magCal[axis][1]);
  }
  readWord(in, word, sizeof word);
  for (int c = 0; c < 3; ++c) in.readFloat(pressCoef[c]);
  std::fclose(f);
  std::fprintf(stderr, "DEP  %g\n", pressCoef[0]);
  return true;
}

int Track::loadBinaryRaw(const char* fileName) {
  std::fprintf(stderr, "LOADING BINARY RAW DTAG \n");
  FILE* f = openReported(fileName, "rb");
  if (!f) return 0;
  const long long length = fileSize(f);
  std::fprintf(stderr, "FILE LEN %lld\n", length);

  // The header runs to its NUL, which must come within the first 512 bytes.
  char header[kBinaryHeaderSize + 1] = {};
  const size_t got = std::fread(header, 1, kBinaryHeaderSize, f);
  const void* nul = std::memchr(header, '\0', got);
  if (!nul) {
    std::fprintf(stderr, "NO HEADER END WITHIN %d BYTES\n", kBinaryHeaderSize);
    reportOpenFailure(fileName);
    std::fclose(f);
    return 0;
  }
  const int headerLength = static_cast<int>(static_cast<const char*>(nul) - header);  // without the NUL
  for (int i = 0; i < headerLength; ++i)
    if (header[i] == ',') header[i] = ' ';

  // First token a word, second the tag number (also read as the start time).
  const char* tokens[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
  int found = 0;
  for (const char* p = header; *p && found < 2;) {
    while (*p && std::strchr(" \t\r\n\v\f", *p)) ++p;
    if (!*p) break;
    const char* b = p;
    while (*p && !std::strchr(" \t\r\n\v\f", *p)) ++p;
    tokens[found][0] = b;
    tokens[found][1] = p;
    ++found;
  }
  char word[kHeaderWordSize] = {};
  char second[64] = {};
  if (found > 0) {
    copyToken(tokens[0][0], tokens[0][1], word, sizeof word);
    if (tokens[0][1] - tokens[0][0] > kHeaderWordSize - 1) std::fprintf(stderr, "LONG WORD CUT TO %s\n", word);
  }
  if (found > 1) copyToken(tokens[1][0], tokens[1][1], second, sizeof second);
  if (found > 1) {
    char* end = nullptr;
    const long n = std::strtol(second, &end, 10);
    if (end != second && n >= INT_MIN && n <= INT_MAX) tagNumber = static_cast<int>(n);
  }
  std::fprintf(stderr, "TAG %s %d\n", word, tagNumber);

  char calName[kComposeSize];
  std::snprintf(calName, sizeof calName, "DTAG%d.txt", tagNumber);
  std::fprintf(stderr, "CALFILE %s\n", calName);
  if (!loadCal(calName)) {
    std::fclose(f);
    return 0;
  }
  if (found > 1) {
    char* end = nullptr;
    const double t = std::strtod(second, &end);
    if (end != second) startTime = t;
  }
  std::fprintf(stderr, "Start Time%g\n", startTime);

  long long records = (length - (headerLength + 1)) / kDtagRecordBytes;
  if (records < 0) records = 0;
  if (records > INT_MAX) records = INT_MAX;
  rawRecordCount = static_cast<int>(records);
  std::fprintf(stderr, "NREC  %d\n", rawRecordCount);
  std::fprintf(stderr, "Header %s\n\n", header);

  const int n = rawRecordCount;
  freshMotionChannels(*this, n);
  freshChannel(rawTemp, n);
  float* acc[3] = {rawAccX, rawAccY, rawAccZ};
  float* mag[3] = {rawMagX, rawMagY, rawMagZ};
  float accGain[3], accOff[3], magGain[3], magOff[3];
  for (int c = 0; c < 3; ++c) {
    accGain[c] = accCal[c][0];
    accOff[c] = accCal[c][1];
    magGain[c] = magCal[c][0] / 53.0f;
    magOff[c] = magCal[c][1] / 53.0f;
  }
  const double c2 = pressCoef[0], c1 = pressCoef[1], c0 = pressCoef[2];

  if (fseeko(f, static_cast<off_t>(headerLength + 1), SEEK_SET) == 0) {
    constexpr int kChunk = 8192;  // records per block read
    unsigned char* block = new unsigned char[static_cast<size_t>(kChunk) * kDtagRecordBytes];
    int done = 0;
    while (done < n) {
      const int want = (n - done) < kChunk ? (n - done) : kChunk;
      const size_t read = std::fread(block, kDtagRecordBytes, static_cast<size_t>(want), f);
      for (size_t r = 0; r < read; ++r) {
        const unsigned char* w = block + r * kDtagRecordBytes;
        const int i = done + static_cast<int>(r);
        for (int c = 0; c < 3; ++c) {
          acc[c][i] = accGain[c] * le16(w + 2 * c) / 32768.0f + accOff[c];
          mag[c][i] = magGain[c] * le16(w + 6 + 2 * c) / 32768.0f + magOff[c];
        }
        const double p = le16(w + 12) / 32768.0;
        rawDepth[i] = static_cast<float>(c2 * p * p + c1 * p + c0);
        rawTemp[i] = le16(w + 14) * 125.0f / 32768.0f + 75.0f;
      }
      if (read < static_cast<size_t>(want)) break;  // the file shrank: the rest stays 0
      done += want;
    }
    delete[] block;
  }
  std::fclose(f);

  decimateMotionChannels(*this, n, gui->rawSmooth);
  return decimate(rawTemp, n, gui->rawSmooth);
}

// ---- Acousonde .MT ------------------------------------------------------------

int Track::LoadAcouFile(const char* fileName, float*& channel) {
  FILE* f = openReported(fileName, "rb");
  if (!f) return 0;
  const long long length = fileSize(f);
  long long samples = (length - MTHeader::kSize) / 2;
  if (samples < 0) samples = 0;
  if (samples > INT_MAX) samples = INT_MAX;
  const int n = static_cast<int>(samples);
  std::fprintf(stderr, "FLEN %d\n", n);
  freshChannel(channel, n);

  MTHeader h;
  if (!h.read(f)) {
    // Shorter than its header: nothing to convert.
    std::fprintf(stderr, "NO HEADER\n");
    std::fclose(f);
    return 0;
  }
  std::fprintf(stderr, "SIG %c\n", h.signMarker ? h.signMarker : ' ');
  if (h.isSigned()) std::fprintf(stderr, "signed \n");
  std::fprintf(stderr, "REC %s\n", h.textFrom(222));
  std::fprintf(stderr, "Mon Day Yr %s:%s:%s\n", h.textFrom(104), h.textFrom(107), h.textFrom(110));
  std::fprintf(stderr, "Hour Min Sec %s:%s:%s\n", h.textFrom(115), h.textFrom(118), h.textFrom(121));
  std::fprintf(stderr, "ABBREV %s\n", h.textFrom(11));
  std::fprintf(stderr, "PERIOD %s %g\n", h.textFrom(128), h.period);
  std::fprintf(stderr, "CAL MAX %s %g\n", h.textFrom(167), h.calMax);
  std::fprintf(stderr, "CAL MIN %s %g\n\n", h.textFrom(152), h.calMin);
  std::fprintf(stderr, "BITS %d\n", h.bits);
  const double scale = h.scale();
  std::fprintf(stderr, "Scale %g\n", scale);

  constexpr int kChunk = 65536;  // samples per block read
  unsigned char* block = new unsigned char[static_cast<size_t>(kChunk) * 2];
  int done = 0;
  while (done < n) {
    const int want = (n - done) < kChunk ? (n - done) : kChunk;
    const size_t read = std::fread(block, 2, static_cast<size_t>(want), f);
    for (size_t r = 0; r < read; ++r) {
      const unsigned short word = static_cast<unsigned short>(block[2 * r] | (block[2 * r + 1] << 8));
      channel[done + static_cast<int>(r)] = h.value(word, scale);
    }
    if (read < static_cast<size_t>(want)) break;
    done += want;
  }
  delete[] block;
  std::fclose(f);
  return n;
}

int Track::LoadAcouFiles(const char* baseName, int fileNumber, int& count) {
  count = 0;
  const char letters[7] = {'I', 'J', 'K', 'X', 'Y', 'Z', 'P'};
  float** channels[7] = {&rawAccX, &rawAccY, &rawAccZ, &rawMagX, &rawMagY, &rawMagZ, &rawDepth};
  char names[7][kComposeSize];
  for (int c = 0; c < 7; ++c) {
    char fmt[16];
    std::snprintf(fmt, sizeof fmt, "%%s%c0000%%d.MT", letters[c]);
    // The channel file names must fit their 29-character buffer.
    if (!composeName(names[c], kComposeSize, kAcouNameSize - 1, fmt, baseName, fileNumber)) {
      reportOpenFailure(names[c]);
      return 0;
    }
  }
  std::fprintf(stderr, "FILE %s\n", baseName);

  int n[7] = {};
  for (int c = 0; c < 7; ++c) {
    FILE* probe = std::fopen(names[c], "rb");
    if (!probe) {
      reportOpenFailure(names[c]);
      for (int d = 0; d < 7; ++d) releaseChannel(*channels[d]);
      return 0;
    }
    std::fclose(probe);
    n[c] = LoadAcouFile(names[c], *channels[c]);
  }
  const int nZ = n[5], nP = n[6];
  std::fprintf(stderr, "N RECS 1 %d\n", nZ);
  std::fprintf(stderr, "N RECS 2 %d\n", nP);

  // Each channel is decimated with its own length; the track keeps the
  // shortest result, so no later step reads past any channel.
  const int k = gui->rawSmooth;
  const int lenP = decimate(rawDepth, nP, k);
  std::fprintf(stderr, "len press %d\n", lenP);
  int shortest = lenP;
  for (int c = 0; c < 6; ++c) {
    const int len = decimate(*channels[c], n[c], k);
    if (c == 0) std::fprintf(stderr, "len rest %d\n", len);
    if (len < shortest) shortest = len;
  }
  count = shortest;
  // J and Y are negated after decimation.
  for (int i = 0; i < count; ++i) {
    rawAccY[i] = -rawAccY[i];
    rawMagY[i] = -rawMagY[i];
  }
  return count;
}

// ---- text layouts -------------------------------------------------------------

int Track::loadAskiiAMd(const char* fileName) {
  FILE* f = openReported(fileName, "r");
  if (!f) return 0;
  const long long bytes = fileSize(f);
  TokenReader in(f);
  int n = 0;
  in.readInt(n);
  // Seven numbers per sample, each at least one character and a separator.
  n = boundCount(n, bytes, 14);
  freshMotionChannels(*this, n);
  bool more = true;
  for (int i = 0; i < n && more; ++i) {
    more = in.readFloat(rawAccX[i]) && in.readFloat(rawAccY[i]) && in.readFloat(rawAccZ[i]);
  }
  for (int i = 0; i < n && more; ++i) {
    more = in.readFloat(rawMagX[i]) && in.readFloat(rawMagY[i]) && in.readFloat(rawMagZ[i]);
  }
  for (int i = 0; i < n && more; ++i) more = in.readFloat(rawDepth[i]);
  std::fclose(f);

  const int count = decimateMotionChannels(*this, n, gui->rawSmooth);
  std::fprintf(stderr, "LEN %d\n", count);
  return count;
}

int Track::loadAskiiDMA(const char* fileName) {
  FILE* f = openReported(fileName, "r");
  if (!f) return 0;
  const long long bytes = fileSize(f);
  TokenReader in(f);
  char word[kHeaderWordSize] = {};
  int n = 0;
  readWord(in, word, sizeof word);
  in.readInt(n);
  std::fprintf(stderr, "%s %d\n", word, n);
  in.skip(7);
  n = readDepthMagAccRows(*this, in, n, bytes);
  std::fclose(f);
  std::fprintf(stderr, "Raw Smooth %d\n", gui->rawSmooth);

  const int count = decimateMotionChannels(*this, n, gui->rawSmooth);
  std::fprintf(stderr, "LEN %d\n", count);
  return count;
}

int Track::loadAskii3files(const char* baseName) {
  const char* suffixes[3] = {"_acc.txt", "_mag.txt", "_pres.txt"};
  float* triples[2][3] = {{nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr}};
  int nA = 0, nM = 0, nP = 0;
  for (int file = 0; file < 3; ++file) {
    char name[kComposeSize];
    const int len = std::snprintf(name, sizeof name, "%s%s", baseName, suffixes[file]);
    std::fprintf(stderr, "LOAD %s\n", name);
    FILE* f = (len > 0 && len < static_cast<int>(sizeof name)) ? std::fopen(name, "r") : nullptr;
    if (!f) {
      reportOpenFailure(name);
      return 0;
    }
    const long long bytes = fileSize(f);
    TokenReader in(f);
    char word[kShortWordSize];
    readWord(in, word, sizeof word);
    int n = 0;
    in.readInt(n);
    if (file == 0) {
      // The channels are sized by the accelerometer count.
      nA = boundCount(n, bytes, 6);
      freshMotionChannels(*this, nA);
      triples[0][0] = rawAccX; triples[0][1] = rawAccY; triples[0][2] = rawAccZ;
      triples[1][0] = rawMagX; triples[1][1] = rawMagY; triples[1][2] = rawMagZ;
    }
    if (file < 2) {
      // Never more triples than the channels hold.
      int m = boundCount(n, bytes, 6);
      if (m > nA) m = nA;
      if (file == 1) nM = m;
      float* const* ch = triples[file];
      bool more = true;
      for (int i = 0; i < m && more; ++i) {
        float v[3] = {ch[0][i], ch[1][i], ch[2][i]};
        more = in.readFloat(v[0]) && in.readFloat(v[1]) && in.readFloat(v[2]);
        // Stored as (-x, y, -z).
        ch[0][i] = -v[0];
        ch[1][i] = v[1];
        ch[2][i] = -v[2];
      }
    } else {
      nP = boundCount(n, bytes, 2);
      if (nP > nA) nP = nA;
      bool more = true;
      for (int i = 0; i < nP && more; ++i) more = in.readFloat(rawDepth[i]);
    }
    std::fclose(f);
  }
  // All seven channels are decimated with the shortest of the three counts.
  int n = nA;
  if (nM < n) n = nM;
  if (nP < n) n = nP;
  const int count = decimateMotionChannels(*this, n, gui->rawSmooth);
  std::fprintf(stderr, "LEN %d\n", count);
  return count;
}

// ---- readers no configuration key selects -------------------------------------

int Track::loadDailyDiary(const char* fileName) {
  FILE* f = openReported(fileName, "r");
  if (!f) return 0;
  const long long bytes = fileSize(f);
  TokenReader in(f);
  char word[kHeaderWordSize];
  readWord(in, word, sizeof word);
  int n = 0;
  in.readInt(n);
  n = readDepthMagAccRows(*this, in, n, bytes);
  std::fclose(f);
  std::fprintf(stderr, "LEN %d\n", n);
  return n;
}

int Track::loadCritterCam(const char* fileName) {
  FILE* f = openReported(fileName, "r");
  if (!f) return 0;
  const long long bytes = fileSize(f);
  TokenReader in(f);
  int n = 0;
  in.readInt(n);
  in.skip(7);
  n = readDepthMagAccRows(*this, in, n, bytes);
  std::fclose(f);
  std::fprintf(stderr, "LEN %d\n", n);
  return n;
}

int Track::loadBinaryPRHfile(const char* fileName) {
  FILE* f = openReported(fileName, "rb");
  if (!f) return 0;
  const long long length = fileSize(f);
  long long blocks = (length - 704) / 112;
  if (blocks < 0) blocks = 0;
  if (blocks > INT_MAX / 8) blocks = INT_MAX / 8;
  const int n = static_cast<int>(blocks);
  std::fprintf(stderr, "RecordSize %d\n\n", n);
  freshMotionChannels(*this, n);
  freshChannel(rawTemp, n);

  // Little-endian 8-byte reals; a block the file does not hold stays 0.
  unsigned char* buf = new unsigned char[static_cast<size_t>(n > 0 ? n : 1) * 8];
  auto readBlock = [&](float* out) {
    const size_t got = std::fread(buf, 8, static_cast<size_t>(n), f);
    for (size_t i = 0; i < got; ++i) {
      unsigned long long bits = 0;
      for (int b = 7; b >= 0; --b) bits = (bits << 8) | buf[i * 8 + b];
      double v;
      std::memcpy(&v, &bits, sizeof v);
      out[i] = static_cast<float>(v);
    }
  };
  auto skipBytes = [&](long long count) { fseeko(f, static_cast<off_t>(count), SEEK_CUR); };
  skipBytes(160 + 80);
  readBlock(rawDepth);
  skipBytes(64);
  skipBytes(8LL * n);
  skipBytes(64);
  skipBytes(8LL * n);
  skipBytes(64);
  readBlock(rawAccX);
  skipBytes(8);
  readBlock(rawAccY);
  skipBytes(8);
  readBlock(rawAccZ);
  skipBytes(64);
  readBlock(rawMagX);
  skipBytes(8);
  readBlock(rawMagY);
  skipBytes(8);
  readBlock(rawMagZ);
  delete[] buf;
  std::fclose(f);

  decimateMotionChannels(*this, n, gui->rawSmooth);
  return decimate(rawTemp, n, gui->rawSmooth);
}
