#include "PrhMatArchive.h"

#include "InputFile.h"
#include "NumberText.h"
#include "QuantityRanges.h"
#include "fileSize.h"

#include <matio.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The sensors of a prh file, whale frame: x forward, y right, z down. The
// accelerometer holds the specific force (about -1 g on z when the animal is
// upright), the convention of every archive the loader reads.
constexpr const char* kWhaleAxes = "FRD";
constexpr const char* kWhaleFrame = "animal";

// Samples per second a tag can have.
constexpr double kMaxRateHz = 1.0e5;
// MATLAB datenums of 1 January of year 1 and 31 December of year 9999.
constexpr double kMinDateNumber = 367.0;
constexpr double kMaxDateNumber = 3652425.0;
constexpr double kSecondsPerDay = 86400.0;
// A variable may claim at most this many bytes per byte of the file: deflate,
// which MATLAB 5 and HDF5 files compress with, expands at most 1032-fold, so
// a larger claim cannot be true and must not size an array.
constexpr long long kMaxExpansion = 1032;
// Struct nesting followed when sizing INFO.
constexpr int kMaxNesting = 16;

constexpr double kPi = 3.14159265358979323846;

// matio's own messages are kept, not printed: a refusal names the reason in
// this program's words and quotes the last of them.
std::string gMatioMessage;
void keepMatioMessage(int, char* message) {
  if (message != nullptr) gMatioMessage = message;
}

// matio's last message as a reason. Where it quotes the HDF5 library's error
// stack (entries of "HDF5 error #n in <function>", "file : <source>:<line>",
// "major: ...", "minor: ..."), only the error's kind is kept: "HDF5: <major>:
// <minor>". Otherwise its first line.
std::string matioReason() {
  const std::string& m = gMatioMessage;
  const size_t major = m.find("major:"), minor = m.find("minor:");
  auto field = [&m](size_t at) {
    at = m.find_first_not_of(' ', at + 6);
    if (at == std::string::npos) return std::string();
    const size_t end = m.find_first_of("\r\n", at);
    return m.substr(at, end == std::string::npos ? std::string::npos : end - at);
  };
  if (m.find("HDF5") != std::string::npos && major != std::string::npos &&
      minor != std::string::npos)
    return "HDF5: " + field(major) + ": " + field(minor);
  return m.substr(0, m.find_first_of("\r\n"));
}

void refuse(const char* file, const std::string& what) {
  std::fprintf(stderr, "%s: %s; the record is refused\n", file, what.c_str());
}

std::string number(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// Saturating product of the dimensions.
unsigned long long elementCount(const matvar_t* v) {
  if (v->rank <= 0 || v->dims == nullptr) return 0;
  unsigned long long n = 1;
  for (int i = 0; i < v->rank; ++i) {
    const unsigned long long d = v->dims[i];
    if (d != 0 && n > ULLONG_MAX / d) return ULLONG_MAX;
    n *= d;
  }
  return n;
}

// Field f of element e of a struct, or cell e (f = 0, fields = 1), as matio
// holds them: an array of fields x elements pointers. matio's own accessors
// do not check that the array is there, and a damaged file can leave it
// short or missing.
matvar_t* memberAt(const matvar_t* v, size_t fields, size_t f, unsigned long long e) {
  if (v == nullptr || v->data == nullptr || fields == 0 || f >= fields) return nullptr;
  const unsigned long long slots = v->nbytes / sizeof(matvar_t*);
  if (e >= slots / fields) return nullptr;
  return static_cast<matvar_t**>(v->data)[e * fields + f];
}

// The field `name` of element 0 of a struct; null when there is none.
matvar_t* fieldNamed(matvar_t* v, const char* name) {
  if (v == nullptr || v->class_type != MAT_C_STRUCT) return nullptr;
  const unsigned fields = Mat_VarGetNumberOfFields(v);
  char* const* names = Mat_VarGetStructFieldnames(v);
  if (names == nullptr) return nullptr;
  for (unsigned f = 0; f < fields; ++f)
    if (names[f] != nullptr && std::strcmp(names[f], name) == 0) return memberAt(v, fields, f, 0);
  return nullptr;
}

// The bytes a variable claims once read, its fields and cells included
// (saturating; ULLONG_MAX beyond kMaxNesting).
unsigned long long claimedBytes(matvar_t* v, int depth = 0) {
  if (v == nullptr) return 0;
  if (depth > kMaxNesting) return ULLONG_MAX;
  const unsigned long long n = elementCount(v);
  unsigned long long total = 0;
  auto add = [&total](unsigned long long b) { total = b > ULLONG_MAX - total ? ULLONG_MAX : total + b; };
  if (v->class_type == MAT_C_STRUCT) {
    const unsigned fields = Mat_VarGetNumberOfFields(v);
    add(n > ULLONG_MAX / 64 ? ULLONG_MAX : n * 64);
    if (v->data == nullptr) return total;
    for (unsigned long long e = 0; e < n && total != ULLONG_MAX; ++e)
      for (unsigned f = 0; f < fields && total != ULLONG_MAX; ++f)
        add(claimedBytes(memberAt(v, fields, f, e), depth + 1));
    return total;
  }
  if (v->class_type == MAT_C_CELL) {
    add(n > ULLONG_MAX / 64 ? ULLONG_MAX : n * 64);
    if (v->data == nullptr) return total;
    for (unsigned long long e = 0; e < n && total != ULLONG_MAX; ++e)
      add(claimedBytes(memberAt(v, 1, 0, e), depth + 1));
    return total;
  }
  const unsigned long long size = 16;  // the widest element (complex double)
  return n > ULLONG_MAX / size ? ULLONG_MAX : n * size;
}

// Element i of a variable read whole, as a double; NaN for a class that holds
// no numbers.
double valueAt(const matvar_t* v, size_t i) {
  const void* d = v->data;
  switch (v->class_type) {
    case MAT_C_DOUBLE: return static_cast<const double*>(d)[i];
    case MAT_C_SINGLE: return static_cast<const float*>(d)[i];
    case MAT_C_INT8: return static_cast<const int8_t*>(d)[i];
    case MAT_C_UINT8: return static_cast<const uint8_t*>(d)[i];
    case MAT_C_INT16: return static_cast<const int16_t*>(d)[i];
    case MAT_C_UINT16: return static_cast<const uint16_t*>(d)[i];
    case MAT_C_INT32: return static_cast<const int32_t*>(d)[i];
    case MAT_C_UINT32: return static_cast<const uint32_t*>(d)[i];
    case MAT_C_INT64: return static_cast<double>(static_cast<const int64_t*>(d)[i]);
    case MAT_C_UINT64: return static_cast<double>(static_cast<const uint64_t*>(d)[i]);
    default: return std::nan("");
  }
}

bool isRealNumeric(const matvar_t* v) {
  return v->class_type >= MAT_C_DOUBLE && v->class_type <= MAT_C_UINT64 && !v->isComplex;
}

uint32_t word32(const unsigned char* p, bool little) {
  return little ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}

// The element tag at byte pos of p (8 bytes there): a small element (type
// and length in one word, at most 4 bytes of data in the next) or a tag of
// 8 bytes whose data are padded to 8. Where its data begin and where the
// next element begins.
struct ElementTag {
  uint32_t type = 0;
  unsigned long long length = 0;  // bytes of data
  unsigned long long dataAt = 0;
  unsigned long long next = 0;
  bool small = false;
};
ElementTag elementTagAt(const unsigned char* p, unsigned long long pos, bool little) {
  ElementTag t;
  const uint32_t tag = word32(p + pos, little);
  if ((tag >> 16) != 0) {
    t.small = true;
    t.type = tag & 0xffff;
    t.length = tag >> 16;
    t.dataAt = pos + 4;
    t.next = pos + 8;
  } else {
    t.type = tag;
    t.length = word32(p + pos + 4, little);
    t.dataAt = pos + 8;
    t.next = pos + 8 + (t.length + 7) / 8 * 8;
  }
  return t;
}

// A MATLAB 5 matrix element's content (array flags, dimensions, name, and
// for a struct, cell or function handle the elements it holds), `bytes` bytes at p. matio
// sizes its arrays by the lengths and counts these hold before it reads them,
// and follows a struct's or cell's elements without checking that they fit,
// so a false length or count must not reach it. "" when sound.
std::string matrixProblem(const unsigned char* p, unsigned long long bytes, bool little, int depth) {
  if (bytes == 0) return "";  // an empty matrix
  if (depth > kMaxNesting) return "structs nested too deep";
  if (bytes < 16 || word32(p, little) != 6 || word32(p + 4, little) != 8) return "no array flags";
  const int cls = static_cast<int>(word32(p + 8, little) & 0xff);
  if (bytes < 24) return "no dimensions";
  const uint32_t dimsType = word32(p + 16, little), dimsBytes = word32(p + 20, little);
  if (dimsType != 5 || dimsBytes < 8 || dimsBytes > 128 || dimsBytes % 4 != 0 ||
      24 + dimsBytes > bytes)
    return "dimensions of " + std::to_string(dimsBytes) + " bytes";
  unsigned long long elements = 1;
  for (uint32_t i = 0; i < dimsBytes; i += 4) {
    const unsigned long long d = word32(p + 24 + i, little);
    elements = d != 0 && elements > bytes / d ? bytes + 1 : elements * d;
  }
  unsigned long long at = 24 + (dimsBytes + 7) / 8 * 8;
  // A small element (length in the tag's upper half, at most 4 bytes) or a
  // tag of 8 bytes and its data padded to 8; its type and length out.
  auto element = [&](uint32_t& type, unsigned long long& length, unsigned long long& dataAt) {
    if (at + 8 > bytes) return false;
    const ElementTag t = elementTagAt(p, at, little);
    type = t.type;
    length = t.length;
    dataAt = t.dataAt;
    if (t.small) {
      at = t.next;
      return length <= 4;
    }
    if (length > bytes - at - 8) return false;
    at = t.next > bytes ? bytes : t.next;
    return true;
  };
  uint32_t type;
  unsigned long long length, dataAt;
  if (!element(type, length, dataAt) || type != 1 || length > 4096) return "a bad name";
  // A function handle's members are read as a cell's are.
  const bool holdsMembers = cls == MAT_C_STRUCT || cls == MAT_C_CELL || cls == MAT_C_FUNCTION;
  if (!holdsMembers) {
    // The values (the real part, then the imaginary one of a complex
    // matrix): matio sizes its array by the length their tag claims.
    const bool complex = (word32(p + 8, little) & 0x0800) != 0;
    for (int part = 0; part < (complex ? 2 : 1) && at + 8 <= bytes; ++part)
      if (!element(type, length, dataAt)) return "values longer than the variable";
    return "";
  }
  unsigned long long members = elements;
  if (cls == MAT_C_STRUCT) {
    if (!element(type, length, dataAt) || type != 5 || length != 4) return "a bad field name length";
    const unsigned long long nameLength = word32(p + dataAt, little);
    if (!element(type, length, dataAt) || type != 1 || nameLength == 0 || nameLength > 4096 ||
        length % nameLength != 0)
      return "bad field names";
    const unsigned long long fields = length / nameLength;
    members = fields == 0 ? 0 : (elements > bytes / fields ? bytes + 1 : elements * fields);
  }
  // Every member is a matrix element of its own.
  if (members > (bytes - at) / 8) return "more members than it can hold";
  for (unsigned long long m = 0; m < members; ++m) {
    if (!element(type, length, dataAt) || type != 14) return "a damaged member";
    const std::string problem = matrixProblem(p + dataAt, length, little, depth + 1);
    if (!problem.empty()) return problem;
  }
  return "";
}

// A zlib stream read from a file as it is needed: `bytes` compressed bytes
// from byte `at`. Its plain bytes come out in order (next); positions already
// passed are reached again from the start or from a copy of the stream kept
// at a position on the way (a checkpoint).
class Inflater {
 public:
  Inflater(FILE* f, long long at, long long bytes) : f_(f), at_(at), bytes_(bytes) {}
  ~Inflater() {
    if (open_) inflateEnd(&z_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Plain bytes produced so far.
  unsigned long long position() const { return open_ ? z_.total_out : 0; }
  bool ended() const { return ended_; }

  // Up to n plain bytes into out (out null: passed over); got: how many.
  // False when the data are damaged or cannot be read; at the stream's end
  // true with got < n.
  bool next(unsigned char* out, size_t n, size_t& got) {
    got = 0;
    if (!open_ && !start()) return false;
    unsigned char scratch[16384];
    while (got < n && !ended_) {
      if (z_.avail_in == 0 && !fill()) return false;
      const size_t want = std::min(n - got, out != nullptr ? n - got : sizeof scratch);
      z_.next_out = out != nullptr ? out + got : scratch;
      z_.avail_out = static_cast<uInt>(std::min<size_t>(want, 1u << 30));
      const uInt before = z_.avail_out;
      const int rc = inflate(&z_, Z_NO_FLUSH);
      got += before - z_.avail_out;
      if (rc == Z_STREAM_END) ended_ = true;
      else if (rc != Z_OK && rc != Z_BUF_ERROR) return false;  // damaged data
    }
    return true;
  }

  // Back to the stream's start.
  bool restart() {
    if (open_) inflateEnd(&z_);
    open_ = false;
    return start();
  }

  // This stream made a copy of `from` (its input read from the file again).
  bool copyOf(const Inflater& from) {
    if (!from.open_) return restart();
    if (open_) inflateEnd(&z_);
    open_ = false;
    if (inflateCopy(&z_, const_cast<z_stream*>(&from.z_)) != Z_OK) return false;
    open_ = true;
    ended_ = from.ended_;
    // The input the copy has not used yet is read again from the file.
    consumed_ = from.consumed_ - from.z_.avail_in;
    z_.avail_in = 0;
    z_.next_in = in_;
    return true;
  }

 private:
  bool start() {
    z_ = z_stream{};
    if (inflateInit(&z_) != Z_OK) return false;
    open_ = true;
    ended_ = false;
    consumed_ = 0;
    return true;
  }
  bool fill() {
    const long long left = bytes_ - consumed_;
    if (left <= 0) return false;  // no more input: the stream is cut short
    const size_t want = static_cast<size_t>(std::min<long long>(left, sizeof in_));
    if (fseeko(f_, at_ + consumed_, SEEK_SET) != 0 || std::fread(in_, 1, want, f_) != want) return false;
    consumed_ += static_cast<long long>(want);
    z_.next_in = in_;
    z_.avail_in = static_cast<uInt>(want);
    return true;
  }

  FILE* f_;
  long long at_, bytes_;
  long long consumed_ = 0;  // compressed bytes read into in_ so far
  z_stream z_{};
  bool open_ = false, ended_ = false;
  unsigned char in_[65536];
};

// Where a compressed top-level variable of a MATLAB 5 file lies: its
// compressed bytes in the file, and within its plain bytes the values of a
// numeric matrix without members (their MAT type and bytes).
struct CompressedVariable {
  long long at = 0, bytes = 0;
  unsigned long long valuesAt = 0, valuesBytes = 0;
  uint32_t valuesType = 0;  // 0: not known (the variable is read whole)
};

// The values element of a matrix without members whose start (flags,
// dimensions, name, the values' tag) is in p, n bytes: its type, where its
// data begin and how many bytes they take. False when it is not there.
bool valuesElement(const unsigned char* p, size_t n, bool little, uint32_t& type,
                   unsigned long long& at, unsigned long long& bytes) {
  if (n < 24) return false;
  const uint32_t dimsBytes = word32(p + 20, little);
  unsigned long long pos = 24 + (dimsBytes + 7ull) / 8 * 8;
  for (int element = 0; element < 2; ++element) {  // the name, then the values
    if (pos + 8 > n) return false;
    const ElementTag t = elementTagAt(p, pos, little);
    type = t.type;
    bytes = t.length;
    at = t.dataAt;
    pos = t.next;
  }
  return true;
}

// A compressed matrix (type 15) of `bytes` bytes at byte `at` of the file,
// inflated as a stream (never whole, unless it holds members): "" when it
// holds one whole sound matrix, else what is wrong. A numeric matrix's
// values are noted in `compressed` under its name.
std::string compressedProblem(FILE* f, long long at, long long bytes, long long budget, bool little,
                              std::map<std::string, CompressedVariable>* compressed) {
  const char* const broken = "compressed data that hold no whole matrix";
  const size_t limit = static_cast<size_t>(std::min<long long>(budget, SIZE_MAX / 2));
  Inflater z(f, at, bytes);
  std::vector<unsigned char> plain(8 + 8192);
  size_t got = 0;
  if (!z.next(plain.data(), plain.size(), got) || got < 8 || word32(plain.data(), little) != 14 ||
      got > limit)
    return broken;
  const unsigned long long length = word32(plain.data() + 4, little);
  plain.resize(got);
  const unsigned char* m = plain.data() + 8;
  const int cls = got >= 24 ? static_cast<int>(word32(m + 8, little) & 0xff) : 0;
  const bool complex = got >= 24 && (word32(m + 8, little) & 0x0800) != 0;
  const bool holdsMembers = cls == MAT_C_STRUCT || cls == MAT_C_CELL || cls == MAT_C_FUNCTION;
  if (holdsMembers || complex) {
    // Checked whole: its members (or both parts) lie all through it.
    unsigned char chunk[65536];
    while (!z.ended()) {
      size_t more = 0;
      if (!z.next(chunk, sizeof chunk, more)) return broken;
      if (plain.size() + more > limit) return broken;
      plain.insert(plain.end(), chunk, chunk + more);
      if (more == 0) break;
    }
    if (!z.ended() || length > plain.size() - 8) return broken;
    return matrixProblem(plain.data() + 8, length, little, 0);
  }
  // The rest is passed over, only counted.
  unsigned long long total = got;
  while (!z.ended()) {
    size_t more = 0;
    if (!z.next(nullptr, 1u << 20, more)) return broken;
    total += more;
    if (total > limit) return broken;
    if (more == 0) break;
  }
  if (!z.ended() || length > total - 8) return broken;
  const std::string problem = matrixProblem(m, length, little, 0);
  if (!problem.empty() || compressed == nullptr || got < 24) return problem;
  // The name and the values, for the block reads.
  uint32_t type = 0;
  unsigned long long nameAt = 0, nameBytes = 0;
  {
    const uint32_t dimsBytes = word32(m + 20, little);
    const unsigned long long pos = 24 + (dimsBytes + 7ull) / 8 * 8;
    if (pos + 8 > got - 8) return problem;
    const uint32_t tag = word32(m + pos, little);
    nameAt = (tag >> 16) != 0 ? pos + 4 : pos + 8;
    nameBytes = (tag >> 16) != 0 ? tag >> 16 : word32(m + pos + 4, little);
    if (nameAt + nameBytes > got - 8) return problem;
  }
  CompressedVariable v;
  unsigned long long valuesAt = 0, valuesBytes = 0;
  if (valuesElement(m, got - 8, little, type, valuesAt, valuesBytes) && valuesAt + valuesBytes <= length) {
    v.at = at;
    v.bytes = bytes;
    v.valuesAt = 8 + valuesAt;
    v.valuesBytes = valuesBytes;
    v.valuesType = little ? type : 0;  // a big-endian file is read whole
  }
  (*compressed)[std::string(reinterpret_cast<const char*>(m + nameAt), static_cast<size_t>(nameBytes))] = v;
  return problem;
}

// The header of a MATLAB 5 or 7.3 file and, for version 5, the walk over its
// top-level elements: "" when whole, else why not.
std::string checkFileLayout(FILE* f, long long size, long long budget, bool& mat73,
                            std::map<std::string, CompressedVariable>* compressed) {
  unsigned char h[128];
  if (size < 128 || std::fread(h, 1, 128, f) != 128)
    return "not a MATLAB 5 or 7.3 file (shorter than the 128-byte MATLAB header)";
  bool little;
  if (h[126] == 'I' && h[127] == 'M') {
    little = true;
  } else if (h[126] == 'M' && h[127] == 'I') {
    little = false;
  } else {
    return "not a MATLAB 5 or 7.3 file (no MATLAB header)";
  }
  auto u16 = [little](const unsigned char* p) {
    return little ? p[0] | p[1] << 8 : p[1] | p[0] << 8;
  };
  auto u32 = [little](const unsigned char* p) { return word32(p, little); };
  const int version = u16(h + 124);
  if (version == 0x0200) {
    // HDF5 data after the 512-byte header. Its superblock records where the
    // file ends; the HDF5 library opens a file cut short of that without a
    // word, and its variables then seem missing.
    mat73 = true;
    static const unsigned char kSignature[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};
    unsigned char sb[64] = {};
    const size_t got = fseeko(f, 512, SEEK_SET) == 0 ? std::fread(sb, 1, sizeof sb, f) : 0;
    if (got < 16 || std::memcmp(sb, kSignature, 8) != 0)
      return "not a MATLAB 7.3 file (no HDF5 data at byte 512)";
    const int sbVersion = sb[8];
    const int offsetSize = sbVersion <= 1 ? sb[13] : sb[9];
    // Base address, then (versions 0, 1) the free-space or (2, 3) the
    // extension address, then the end-of-file address.
    const size_t eofAt = (sbVersion == 0 ? 24 : sbVersion == 1 ? 28 : 12) + 2 * static_cast<size_t>(offsetSize);
    if (offsetSize < 2 || offsetSize > 8 || eofAt + offsetSize > got)
      return "not a MATLAB 7.3 file (an HDF5 superblock this reader does not know)";
    unsigned long long eof = 0;
    for (int i = offsetSize - 1; i >= 0; --i) eof = eof << 8 | sb[eofAt + i];
    if (eof > static_cast<unsigned long long>(size))
      return "truncated: its HDF5 data end at byte " + std::to_string(eof) + ", the file after " +
             std::to_string(size);
    return "";
  }
  if (version != 0x0100) return "not a MATLAB 5 or 7.3 file (header version " + number(version) + ")";
  mat73 = false;
  long long pos = 128;
  for (int k = 1; pos < size; ++k) {
    unsigned char tag[8];
    if (size - pos < 8 || fseeko(f, pos, SEEK_SET) != 0 || std::fread(tag, 1, 8, f) != 8)
      return "truncated: the file ends inside the header of variable " + std::to_string(k);
    const uint32_t type = u32(tag);
    const long long bytes = (type >> 16) != 0 ? 0 : u32(tag + 4);
    const std::string where = "variable " + std::to_string(k) + " (at byte " + std::to_string(pos) + ")";
    if (bytes > size - pos - 8)
      return "truncated: " + where + " needs " + std::to_string(bytes) +
             " bytes, the file ends after " + std::to_string(size - pos - 8);
    // A matrix (14) or a compressed one (15), checked whole.
    std::string problem;
    if (type == 14 || type == 15) {
      if (type == 15) {
        problem = compressedProblem(f, pos + 8, bytes, budget, little, compressed);
      } else {
        // An uncompressed matrix is read whole only when it holds members
        // (struct, cell, function handle) or two parts (complex); for the
        // others the start holds all that is checked (flags, dimensions, a
        // name of at most 4096 bytes, the values' tag).
        size_t want = static_cast<size_t>(std::min<long long>(bytes, 8192));
        std::vector<unsigned char> raw(want);
        if (std::fread(raw.data(), 1, want, f) != want) return "cannot be read at " + where;
        const int cls = want >= 16 ? static_cast<int>(u32(raw.data() + 8) & 0xff) : 0;
        // A complex matrix's second part has its tag after the first part's
        // values, beyond the start read: it is read whole too.
        const bool complex = want >= 16 && (u32(raw.data() + 8) & 0x0800) != 0;
        if (want < static_cast<size_t>(bytes) &&
            (complex || cls == MAT_C_STRUCT || cls == MAT_C_CELL || cls == MAT_C_FUNCTION)) {
          raw.resize(static_cast<size_t>(bytes));
          if (std::fread(raw.data() + want, 1, raw.size() - want, f) != raw.size() - want)
            return "cannot be read at " + where;
        }
        // Of a real matrix without members matrixProblem reads no further
        // than the tag of its values, well within the start read.
        problem = matrixProblem(raw.data(), static_cast<unsigned long long>(bytes), little, 0);
      }
    }
    if (!problem.empty()) return "damaged: " + where + " has " + problem;
    pos += 8 + bytes;
  }
  return "";
}

struct MatvarFree {
  void operator()(matvar_t* v) const { Mat_VarFree(v); }
};
using MatvarPtr = std::unique_ptr<matvar_t, MatvarFree>;

// One sensor's variable: n x components (samples down the rows) or
// components x n (samples along the columns).
struct SensorSource {
  MatvarPtr var;
  int components = 0;
  long long samples = 0;
  bool alongColumns = false;
  // A zlib-compressed MATLAB 5 variable is read whole at its first block:
  // matio inflates such a variable from its start for every slab it reads, so
  // reading it block by block would inflate it once per block.
  bool readWhole = false;
  // A MATLAB 7.3 (HDF5) variable: a block of every component is one slab.
  bool hdf5 = false;
  std::vector<float> whole;
  // A compressed variable whose values are inflated as a stream into the
  // blocks (valuesType set): one stream per component of an n x components
  // matrix (each column lies in one run), else one; streams kept every
  // kCheckpointBytes of plain bytes let a stream go back without inflating
  // the variable from its start again.
  CompressedVariable packed;
  std::vector<std::unique_ptr<Inflater>> streams;
  std::vector<std::unique_ptr<Inflater>> checkpoints;
  // Each stream's last plain bytes, up to where it stands: the next block
  // may begin a little before (the other sensors' windows overlap).
  std::vector<std::vector<unsigned char>> tails;
  std::vector<unsigned char> raw;  // components floats per sample
};

class PrhMatReader : public ArchiveReader {
 public:
  PrhMatReader(mat_t* mat, FILE* file) : mat_(mat), file_(file) {}
  ~PrhMatReader() override {
    for (SensorSource& s : src_) {
      s.var.reset();
      s.streams.clear();
      s.checkpoints.clear();
    }
    if (mat_ != nullptr) Mat_Close(mat_);
    if (file_ != nullptr) std::fclose(file_);
  }
  FILE* file() { return file_; }

  mat_t* mat() { return mat_; }
  SensorSource& source(int s) { return src_[s]; }

  bool read(int s, long long start, int count, float* out, std::string& error) override {
    if (s < 0 || s >= kArchiveSensorCount || src_[s].var == nullptr) {
      error = "no such sensor";
      return false;
    }
    SensorSource& src = src_[s];
    if (start < 0 || count < 0 || start > src.samples - count) {
      error = "samples " + std::to_string(start) + " to " + std::to_string(start + count) +
              " are beyond the " + std::to_string(src.samples) + " of " + src.var->name;
      return false;
    }
    if (count == 0) return true;
    if (!src.readWhole) return readSlab(src, start, count, out, error);
    if (src.packed.valuesType != 0) return readStreamed(src, start, count, out, error);
    if (src.whole.empty() && !readWholeVariable(src, error)) return false;
    std::memcpy(out, src.whole.data() + static_cast<size_t>(start) * src.components,
                sizeof(float) * static_cast<size_t>(count) * src.components);
    return true;
  }

 private:
  static constexpr unsigned long long kCheckpointBytes = 4ull << 20;
  static constexpr size_t kTailBytes = 64 << 10;

  // Bytes of one value of a MAT data type this reader converts; 0 for others.
  static size_t typeBytes(uint32_t type) {
    switch (type) {
      case 1: case 2: return 1;    // int8, uint8
      case 3: case 4: return 2;    // int16, uint16
      case 5: case 6: case 7: return 4;  // int32, uint32, single
      case 9: case 12: case 13: return 8;  // double, int64, uint64
      default: return 0;
    }
  }
  static float valueOf(uint32_t type, const unsigned char* p) {
    switch (type) {
      case 1: { int8_t v; std::memcpy(&v, p, 1); return static_cast<float>(static_cast<double>(v)); }
      case 2: return static_cast<float>(static_cast<double>(p[0]));
      case 3: { int16_t v; std::memcpy(&v, p, 2); return static_cast<float>(static_cast<double>(v)); }
      case 4: { uint16_t v; std::memcpy(&v, p, 2); return static_cast<float>(static_cast<double>(v)); }
      case 5: { int32_t v; std::memcpy(&v, p, 4); return static_cast<float>(static_cast<double>(v)); }
      case 6: { uint32_t v; std::memcpy(&v, p, 4); return static_cast<float>(static_cast<double>(v)); }
      case 7: { float v; std::memcpy(&v, p, 4); return static_cast<float>(static_cast<double>(v)); }
      case 9: { double v; std::memcpy(&v, p, 8); return static_cast<float>(v); }
      case 12: { int64_t v; std::memcpy(&v, p, 8); return static_cast<float>(static_cast<double>(v)); }
      default: { uint64_t v; std::memcpy(&v, p, 8); return static_cast<float>(static_cast<double>(v)); }
    }
  }

 public:
  // Makes the streams of src's values when they can be read so (their MAT
  // type known, their bytes those of the matrix); else src is read whole.
  void streamValues(SensorSource& src, FILE* file) {
    const size_t size = typeBytes(src.packed.valuesType);
    const unsigned long long values = static_cast<unsigned long long>(src.samples) * src.components;
    if (file == nullptr || size == 0 || src.packed.valuesBytes != values * size) {
      src.packed.valuesType = 0;
      return;
    }
    const int streams = src.alongColumns || src.components == 1 ? 1 : src.components;
    for (int k = 0; k < streams; ++k)
      src.streams.push_back(std::make_unique<Inflater>(file, src.packed.at, src.packed.bytes));
    src.tails.resize(static_cast<size_t>(streams));
  }

 private:
  // Plain bytes [at, at + n) of src's stream k into out.
  bool inflateRange(SensorSource& src, int k, unsigned long long at, size_t n, unsigned char* out) {
    Inflater& z = *src.streams[static_cast<size_t>(k)];
    std::vector<unsigned char>& tail = src.tails[static_cast<size_t>(k)];
    // What the last read gave again from its tail.
    if (at < z.position() && z.position() - at <= tail.size()) {
      const size_t back = static_cast<size_t>(z.position() - at);
      const size_t part = std::min(n, back);
      std::memcpy(out, tail.data() + (tail.size() - back), part);
      if (part == n) return true;
      at += part;
      out += part;
      n -= part;
    }
    tail.clear();
    // From the latest checkpoint at or before `at` when that is nearer.
    const size_t below = static_cast<size_t>(at / kCheckpointBytes);  // checkpoints at (i + 1) * step
    const size_t usable = std::min(below, src.checkpoints.size());
    const unsigned long long from = usable > 0 ? usable * kCheckpointBytes : 0;
    if (z.position() > at || z.position() < from) {
      const bool ok = usable > 0 ? z.copyOf(*src.checkpoints[usable - 1]) : z.restart();
      if (!ok) return false;
    }
    // Forward to `at`, keeping a checkpoint at each step passed the first time.
    while (z.position() < at) {
      const unsigned long long next = (z.position() / kCheckpointBytes + 1) * kCheckpointBytes;
      const unsigned long long to = std::min(at, next);
      size_t got = 0;
      if (!z.next(nullptr, static_cast<size_t>(to - z.position()), got) || z.position() != to) return false;
      if (to == next && src.checkpoints.size() == next / kCheckpointBytes - 1) {
        auto copy = std::make_unique<Inflater>(file_, src.packed.at, src.packed.bytes);
        if (copy->copyOf(z)) src.checkpoints.push_back(std::move(copy));
      }
    }
    size_t got = 0;
    if (!z.next(out, n, got) || got != n) return false;
    const size_t keep = std::min<size_t>(n, kTailBytes);
    tail.assign(out + (n - keep), out + n);
    return true;
  }

  // Samples [start, start + count) of a compressed variable from its streams.
  bool readStreamed(SensorSource& src, long long start, int count, float* out, std::string& error) {
    const uint32_t type = src.packed.valuesType;
    const size_t size = typeBytes(type);
    const int c = src.components;
    const unsigned long long base = src.packed.valuesAt;
    bool ok = true;
    if (src.streams.size() == 1) {
      const size_t n = static_cast<size_t>(count) * c;
      src.raw.resize(n * size);
      ok = inflateRange(src, 0, base + static_cast<unsigned long long>(start) * c * size, n * size, src.raw.data());
      for (size_t i = 0; ok && i < n; ++i) out[i] = valueOf(type, src.raw.data() + i * size);
    } else {
      src.raw.resize(static_cast<size_t>(count) * size);
      for (int k = 0; k < c && ok; ++k) {
        const unsigned long long at =
            base + (static_cast<unsigned long long>(k) * src.samples + start) * size;
        ok = inflateRange(src, k, at, src.raw.size(), src.raw.data());
        for (int j = 0; ok && j < count; ++j)
          out[static_cast<size_t>(j) * c + k] = valueOf(type, src.raw.data() + j * size);
      }
    }
    if (!ok) {
      error = "samples " + std::to_string(start) + " to " + std::to_string(start + count) + " of " +
              src.var->name + " cannot be read (its compressed data are damaged)";
      return false;
    }
    return true;
  }

  // The whole of a compressed variable, sample after sample, as floats. (Also
  // because matio's partial reads of compressed data keep the inflater's
  // memory when the data are damaged.)
  bool readWholeVariable(SensorSource& src, std::string& error) {
    gMatioMessage.clear();
    MatvarPtr all(Mat_VarRead(mat_, src.var->name));
    const size_t c = static_cast<size_t>(src.components), n = static_cast<size_t>(src.samples);
    if (all == nullptr || all->data == nullptr || all->class_type != src.var->class_type ||
        elementCount(all.get()) != n * c) {
      error = std::string(src.var->name) + " cannot be read" +
              (gMatioMessage.empty() ? std::string() : " (" + shownText(matioReason().c_str(), 200) + ")");
      return false;
    }
    std::vector<float> whole(n * c);
    for (size_t j = 0; j < n; ++j)
      for (size_t k = 0; k < c; ++k)
        whole[j * c + k] = static_cast<float>(valueAt(all.get(), src.alongColumns || c == 1 ? j * c + k : k * n + j));
    src.whole.swap(whole);
    return true;
  }

  // Samples [start, start + count) of src, sample after sample, as floats.
  // matio's linear reads (element k of the column-major matrix) give the same
  // numbers for every storage; its two-index slabs of uncompressed MATLAB 5
  // variables come back wrong when an edge is 1.
  bool readSlab(SensorSource& src, long long start, int count, float* out, std::string& error) {
    const int c = src.components;
    const size_t n = static_cast<size_t>(count) * c;
    // The slab in the variable's own class.
    std::vector<double> d;
    std::vector<float> f;
    if (src.var->class_type == MAT_C_DOUBLE) {
      d.resize(n);
    } else {
      f.resize(n);
    }
    const size_t elementSize = d.empty() ? sizeof(float) : sizeof(double);
    char* buf = d.empty() ? reinterpret_cast<char*>(f.data()) : reinterpret_cast<char*>(d.data());
    gMatioMessage.clear();
    bool ok = true;
    if (src.hdf5) {
      // HDF5: the block of every component in one slab (n x components: its
      // rows; components x n or a vector: its columns).
      const bool rows = !src.alongColumns && c > 1;
      int from[2] = {rows ? static_cast<int>(start) : 0, rows ? 0 : static_cast<int>(start)};
      int stride[2] = {1, 1};
      int edge[2] = {rows ? count : c, rows ? c : count};
      if (c == 1 && src.var->dims[1] == 1) {  // n x 1
        from[0] = static_cast<int>(start);
        from[1] = 0;
        edge[0] = count;
        edge[1] = 1;
      }
      ok = Mat_VarReadData(mat_, src.var.get(), buf, from, stride, edge) == 0;
    } else if (src.alongColumns || c == 1) {
      // components x n (or a vector): the samples lie one after the other.
      ok = Mat_VarReadDataLinear(mat_, src.var.get(), buf, static_cast<int>(start * c), 1,
                                 static_cast<int>(n)) == 0;
    } else {
      // n x components: one run per component, k * n + start onwards.
      for (int k = 0; k < c && ok; ++k)
        ok = Mat_VarReadDataLinear(mat_, src.var.get(), buf + elementSize * k * count,
                                   static_cast<int>(k * src.samples + start), 1, count) == 0;
    }
    if (!ok) {
      error = "samples " + std::to_string(start) + " to " + std::to_string(start + count) + " of " +
              src.var->name + " cannot be read" +
              (gMatioMessage.empty() ? std::string() : " (" + shownText(matioReason().c_str(), 200) + ")");
      return false;
    }
    for (int j = 0; j < count; ++j)
      for (int k = 0; k < c; ++k) {
        const size_t at = src.alongColumns || c == 1 ? static_cast<size_t>(j) * c + k
                                                     : static_cast<size_t>(k) * count + j;
        out[static_cast<size_t>(j) * c + k] = d.empty() ? f[at] : static_cast<float>(d[at]);
      }
    return true;
  }

  mat_t* mat_;
  FILE* file_;  // the file again, for the compressed variables' streams
  SensorSource src_[kArchiveSensorCount];
};

struct Opening {
  const char* file;
  mat_t* mat;
  long long budget;  // bytes a variable may claim
  bool mat73;
  // Compressed variables of a MATLAB 5 file, and the file to inflate them from.
  const std::map<std::string, CompressedVariable>* compressed = nullptr;
  FILE* again = nullptr;
};

// Elements i and j >= i of a compressed double vector of n elements,
// inflated as a stream; false when it cannot be read so.
bool streamedPair(Opening& o, const char* name, long long n, long long i, long long j,
                  double& first, double& last) {
  if (o.compressed == nullptr || o.again == nullptr || i < 0 || j < i || j >= n) return false;
  const auto found = o.compressed->find(name);
  if (found == o.compressed->end()) return false;
  const CompressedVariable& v = found->second;
  if (v.valuesType != 9 || v.valuesBytes != static_cast<unsigned long long>(n) * 8) return false;
  Inflater z(o.again, v.at, v.bytes);
  unsigned char bytes[8];
  size_t got = 0;
  const unsigned long long at = v.valuesAt + static_cast<unsigned long long>(i) * 8;
  const unsigned long long to = v.valuesAt + static_cast<unsigned long long>(j) * 8;
  if (!z.next(nullptr, static_cast<size_t>(at), got) || got != at || !z.next(bytes, 8, got) || got != 8)
    return false;
  std::memcpy(&first, bytes, 8);
  if (!z.next(nullptr, static_cast<size_t>(to - z.position()), got) || z.position() != to ||
      !z.next(bytes, 8, got) || got != 8)
    return false;
  std::memcpy(&last, bytes, 8);
  return true;
}

MatvarPtr infoOf(Opening& o, const char* name) {
  gMatioMessage.clear();
  return MatvarPtr(Mat_VarReadInfo(o.mat, name));
}

// A sensor variable: real double or single, components x n or n x components.
bool takeSensor(Opening& o, const char* name, const char* what, int components,
                SensorSource& src) {
  src.var = infoOf(o, name);
  matvar_t* v = src.var.get();
  if (v == nullptr) {
    refuse(o.file, std::string("no variable ") + name + " (" + what + ")");
    return false;
  }
  if ((v->class_type != MAT_C_DOUBLE && v->class_type != MAT_C_SINGLE) || v->isComplex ||
      v->rank != 2) {
    refuse(o.file, std::string(name) + " is not a real double or single matrix");
    return false;
  }
  const size_t r = v->dims[0], c = v->dims[1];
  const size_t want = static_cast<size_t>(components);
  // n x components unless only the other way round fits.
  if (c == want && r >= 1) {
    src.samples = static_cast<long long>(std::min<size_t>(r, LLONG_MAX));
    src.alongColumns = false;
  } else if (r == want && c >= 1) {
    src.samples = static_cast<long long>(std::min<size_t>(c, LLONG_MAX));
    src.alongColumns = true;
  } else {
    refuse(o.file, std::string(name) + " is " + std::to_string(r) + " x " + std::to_string(c) +
                       ", not n x " + std::to_string(components) + " or " +
                       std::to_string(components) + " x n");
    return false;
  }
  const unsigned long long bytes = claimedBytes(v);
  if (src.samples > INT_MAX / components || bytes > static_cast<unsigned long long>(o.budget)) {
    refuse(o.file, std::string(name) + " claims " + std::to_string(r) + " x " + std::to_string(c) +
                       " values, more than the file can hold");
    return false;
  }
  src.components = components;
  src.readWhole = !o.mat73 && v->compression == MAT_COMPRESSION_ZLIB;
  src.hdf5 = o.mat73;
  return true;
}

// A variable of one value, read whole: fs, INFO fields.
bool scalarValue(matvar_t* v, double& out) {
  if (v == nullptr || v->data == nullptr || !isRealNumeric(v) || elementCount(v) != 1) return false;
  out = valueAt(v, 0);
  return true;
}

// A vector variable of n elements (n x 1 or 1 x n); read whole when `whole`.
MatvarPtr takeVector(Opening& o, const char* name, long long n, bool whole, std::string& why) {
  MatvarPtr v = infoOf(o, name);
  if (v == nullptr) {
    why = "missing";
    return nullptr;
  }
  if (!isRealNumeric(v.get()) || v->rank != 2 || (v->dims[0] != 1 && v->dims[1] != 1)) {
    why = "not a real vector";
    return nullptr;
  }
  const unsigned long long count = elementCount(v.get());
  if (count != static_cast<unsigned long long>(n)) {
    why = "holds " + std::to_string(count) + " values for " + std::to_string(n) + " samples";
    return nullptr;
  }
  if (!whole) return v;
  if (claimedBytes(v.get()) > static_cast<unsigned long long>(o.budget)) {
    why = "claims more values than the file can hold";
    return nullptr;
  }
  gMatioMessage.clear();
  MatvarPtr data(Mat_VarRead(o.mat, name));
  if (data == nullptr || data->data == nullptr || elementCount(data.get()) != count ||
      data->class_type != v->class_type) {
    why = "cannot be read";
    return nullptr;
  }
  return data;
}

// Element i of a vector read only as information, double class.
bool dateNumberAt(Opening& o, matvar_t* dn, long long i, double& out) {
  return Mat_VarReadDataLinear(o.mat, dn, &out, static_cast<int>(i), 1, 1) == 0;
}

// tagon: the first and one past the last sample marked 1.
bool takeTagOn(Opening& o, long long n, ArchiveRecord& rec) {
  std::string why;
  MatvarPtr t = takeVector(o, "tagon", n, true, why);
  if (t == nullptr) {
    if (why != "missing") {
      refuse(o.file, "tagon " + why);
      return false;
    }
    std::fprintf(stderr, "%s: no variable tagon; all %lld samples are taken as on the animal\n",
                 o.file, n);
    rec.firstSample = 0;
    rec.endSample = n;
    return true;
  }
  long long first = -1, last = -1, runs = 0, on = 0;
  for (long long i = 0; i < n; ++i) {
    if (valueAt(t.get(), static_cast<size_t>(i)) != 1.0) continue;
    if (first < 0 || last != i - 1) ++runs;
    if (first < 0) first = i;
    last = i;
    ++on;
  }
  if (first < 0) {
    refuse(o.file, "tagon marks no sample as on the animal");
    return false;
  }
  rec.firstSample = first;
  rec.endSample = last + 1;
  std::fprintf(stderr, "%s: tagon: samples %lld to %lld of %lld are on the animal\n", o.file,
               first + 1, last + 1, n);
  if (runs > 1)
    std::fprintf(stderr,
                 "%s: tagon marks %lld separate stretches; the record runs from the first marked "
                 "sample to the last, and its %lld samples marked off between them are kept\n",
                 o.file, runs, rec.endSample - rec.firstSample - on);
  return true;
}

// DN: the clock time of the first sample used. Gives its date number (NaN
// when the clock is not taken from the file).
double takeClock(Opening& o, long long n, double fs, ArchiveRecord& rec) {
  std::string why;
  MatvarPtr dn = takeVector(o, "DN", n, false, why);
  if (dn != nullptr && dn->class_type != MAT_C_DOUBLE) {
    dn.reset();
    why = "not double precision";
  }
  double first = 0.0, last = 0.0;
  if (dn != nullptr && !o.mat73 && dn->compression == MAT_COMPRESSION_ZLIB &&
      streamedPair(o, "DN", n, rec.firstSample, rec.endSample - 1, first, last)) {
    // Compressed: the two values inflated as a stream (done above).
  } else if (dn != nullptr && !o.mat73 && dn->compression == MAT_COMPRESSION_ZLIB) {
    // Compressed, of another type: read whole (matio's partial reads of
    // damaged compressed data keep memory).
    dn = takeVector(o, "DN", n, true, why);
    if (dn != nullptr) {
      first = valueAt(dn.get(), static_cast<size_t>(rec.firstSample));
      last = valueAt(dn.get(), static_cast<size_t>(rec.endSample - 1));
    }
  } else if (dn != nullptr && (!dateNumberAt(o, dn.get(), rec.firstSample, first) ||
                               !dateNumberAt(o, dn.get(), rec.endSample - 1, last))) {
    dn.reset();
    why = "cannot be read";
  }
  if (dn != nullptr && !(first >= kMinDateNumber && first <= kMaxDateNumber)) {
    dn.reset();
    why = "holds " + number(first) + " at the first sample used, not a date";
  }
  if (dn == nullptr) {
    std::fprintf(stderr, "%s: DN %s; the clock time is not taken from the file\n", o.file,
                 why == "missing" ? "is missing" : why.c_str());
    return std::nan("");
  }
  // Rounded to the millisecond: a datenum near the present resolves about
  // 10 microseconds.
  double seconds = std::round((first - std::floor(first)) * kSecondsPerDay * 1000.0) / 1000.0;
  if (seconds >= kSecondsPerDay) seconds -= kSecondsPerDay;
  rec.hasStartClock = true;
  rec.startClockSeconds = seconds;
  rec.startClockSource = "DN";
  // A rate that disagrees with the clock is named; the rate is kept.
  const double span = (last - first) * kSecondsPerDay;
  const double bySamples = static_cast<double>(rec.endSample - 1 - rec.firstSample) / fs;
  if (std::isfinite(last) && std::fabs(span - bySamples) > std::max(1.0, 0.01 * bySamples))
    std::fprintf(stderr, "%s: DN spans %.1f s over the samples used, fs %g Hz gives %.1f s\n",
                 o.file, span, fs, bySamples);
  return first;
}

// INFO.magfield.dec (radians): the declination, when the file has a usable one.
void takeDeclination(Opening& o, ArchiveRecord& rec) {
  MatvarPtr info = infoOf(o, "INFO");
  const char* none = nullptr;
  if (info == nullptr || info->class_type != MAT_C_STRUCT) {
    none = "no INFO.magfield.dec";
  } else if (claimedBytes(info.get()) > static_cast<unsigned long long>(o.budget)) {
    none = "INFO claims more than the file can hold";
  } else {
    info.reset(Mat_VarRead(o.mat, "INFO"));
  }
  matvar_t* dec = none == nullptr ? fieldNamed(fieldNamed(info.get(), "magfield"), "dec") : nullptr;
  double radians = 0.0;
  if (none == nullptr && dec == nullptr) none = "no INFO.magfield.dec";
  if (none == nullptr && !scalarValue(dec, radians)) none = "INFO.magfield.dec is not one number";
  if (none == nullptr && !(std::fabs(radians) <= kPi)) {
    std::fprintf(stderr, "%s: INFO.magfield.dec %s is not a declination in radians; not used\n",
                 o.file, number(radians).c_str());
    return;
  }
  if (none != nullptr) {
    std::fprintf(stderr, "%s: %s; the declination is not taken from the file\n", o.file, none);
    return;
  }
  rec.hasDeclination = true;
  rec.declinationDegrees = radians * 180.0 / kPi;
  rec.declinationSource = "INFO.magfield.dec";
}

// Positions a GPS variable may hold at most (a fix a second for 11 days).
constexpr unsigned long long kMaxGpsRows = 1000000;
// A GPS time column holds date numbers when its first time lies this many
// days or fewer from the DN of the first sample used; otherwise seconds.
constexpr double kGpsDateReach = 10.0;
// Date numbers from 1 January 1900 on: seconds this large (an 8-day record)
// are not taken for a GPS time without a DN to tell them apart.
constexpr double kGpsFirstDate = 693962.0;

// A position the console and the fixes can use: finite latitude and
// longitude in degrees, not the (0, 0) that stands for "no fix".
bool usablePosition(double lat, double lon) {
  return lat >= -90.0 && lat <= 90.0 && lon >= -180.0 && lon <= 180.0 && !(lat == 0.0 && lon == 0.0);
}

// GPS, the positions of a CATS prh file, as fixes: 1 x 2 [latitude
// longitude] (degrees), the deployment position without a time, is a fix at
// the first sample used (tag-on); n x 3 (or 3 x n) rows [time latitude
// longitude], the time a MATLAB date number in DN's clock or seconds from the
// file's first sample, are fixes at their times. firstDn is the DN of the
// first sample used (NaN without a usable DN). A variable of another shape
// or that cannot be read is named and gives none; the record loads either way.
void takePositions(Opening& o, double fs, double firstDn, ArchiveRecord& rec) {
  MatvarPtr v = infoOf(o, "GPS");
  if (v == nullptr) return;
  const auto none = [&o](const std::string& why) {
    std::fprintf(stderr, "%s: positions GPS %s; no positions read\n", o.file, why.c_str());
  };
  if (!isRealNumeric(v.get()) || v->rank != 2) {
    none("is not a real matrix");
    return;
  }
  const size_t r = v->dims[0], c = v->dims[1];
  const bool deployment = (r == 1 && c == 2) || (r == 2 && c == 1);
  const bool rows = c == 3;               // n x 3: a row per position
  const bool columns = !rows && r == 3;   // 3 x n: a column per position
  if (!deployment && !rows && !columns) {
    none("is " + std::to_string(r) + " x " + std::to_string(c) +
         ", not 1 x 2 (the deployment position) or n x 3 (time, latitude, longitude)");
    return;
  }
  const unsigned long long count = rows ? r : (columns ? c : 1);
  if (count == 0) return;
  if (count > kMaxGpsRows || claimedBytes(v.get()) > static_cast<unsigned long long>(o.budget)) {
    none("claims " + std::to_string(r) + " x " + std::to_string(c) + " values, more than it may hold");
    return;
  }
  gMatioMessage.clear();
  v.reset(Mat_VarRead(o.mat, "GPS"));
  if (v == nullptr || v->data == nullptr || elementCount(v.get()) != static_cast<unsigned long long>(r) * c ||
      !isRealNumeric(v.get())) {
    none("cannot be read");
    return;
  }
  // Seconds from the file's first sample to the first sample used.
  const double firstSeconds = static_cast<double>(rec.firstSample) / fs;
  if (deployment) {
    const double lat = valueAt(v.get(), 0), lon = valueAt(v.get(), 1);
    if (!usablePosition(lat, lon)) {
      none("holds " + number(lat) + " " + number(lon) + ", not a latitude and longitude in degrees");
      return;
    }
    rec.fixes.push_back({firstSeconds, lat, lon});
    rec.fixVariable = "GPS";
    std::fprintf(stderr,
                 "%s: GPS holds one position without a time (the deployment position %.6f %.6f); it is taken as a fix at tag-on\n",
                 o.file, lat, lon);
    return;
  }
  // Element k of position i (column-major storage).
  const auto at = [&](unsigned long long i, int k) {
    return valueAt(v.get(), rows ? static_cast<size_t>(k) * r + i : i * 3 + static_cast<size_t>(k));
  };
  const double t0 = at(0, 0);
  const bool dates = std::isfinite(firstDn) && std::fabs(t0 - firstDn) <= kGpsDateReach;
  if (!dates && !std::isfinite(firstDn) && t0 >= kGpsFirstDate) {
    none("has date numbers as times but the file has no usable DN to place them");
    return;
  }
  long long bad = 0, first = -1;
  for (unsigned long long i = 0; i < count; ++i) {
    const double t = at(i, 0), lat = at(i, 1), lon = at(i, 2);
    const double seconds = dates ? (t - firstDn) * kSecondsPerDay + firstSeconds : t;
    if (!(seconds >= 0.0 && seconds <= kMaxRecordSeconds) || !usablePosition(lat, lon)) {
      if (first < 0) first = static_cast<long long>(i) + 1;
      ++bad;
      continue;
    }
    rec.fixes.push_back({seconds, lat, lon});
  }
  rec.fixVariable = "GPS";
  if (bad > 0)
    std::fprintf(stderr,
                 "%s: positions GPS: %lld row%s not usable (first: row %lld; a time within the record, latitude and longitude in degrees are needed); each dropped\n",
                 o.file, bad, bad == 1 ? "" : "s", first);
}

}  // namespace

std::unique_ptr<ArchiveReader> openPrhMatArchive(const char* fileName, ArchiveRecord& rec) {
  rec = ArchiveRecord();
  rec.fileName = fileName;
  // The name as the console shows it (it may come from a configuration file).
  const std::string shownName = shownText(fileName);
  const char* shown = shownName.c_str();
  FILE* f = openInputReported(fileName, "rb", "FAILURE to open ");
  if (f == nullptr) return nullptr;
  const long long size = fileSize(f);
  bool mat73 = false;
  const long long budget = size > LLONG_MAX / kMaxExpansion ? LLONG_MAX : size * kMaxExpansion;
  std::map<std::string, CompressedVariable> compressed;
  const std::string layout = checkFileLayout(f, size, budget, mat73, &compressed);
  std::fclose(f);
  if (!layout.empty()) {
    refuse(shown, layout);
    return nullptr;
  }

  Mat_LogInitFunc("tavrix3d", keepMatioMessage);
  gMatioMessage.clear();
  mat_t* mat = Mat_Open(inputPath(fileName).c_str(), MAT_ACC_RDONLY);
  if (mat == nullptr || Mat_GetVersion(mat) != (mat73 ? MAT_FT_MAT73 : MAT_FT_MAT5)) {
    if (mat != nullptr) Mat_Close(mat);
    refuse(shown, std::string("not a readable MATLAB ") + (mat73 ? "7.3" : "5") + " file" +
                         (gMatioMessage.empty() ? std::string()
                                                : " (" + shownText(matioReason().c_str(), 200) + ")"));
    return nullptr;
  }
  // Compressed sensor variables are inflated from the file as streams.
  FILE* again = mat73 ? nullptr : std::fopen(inputPath(fileName).c_str(), "rb");
  auto reader = std::make_unique<PrhMatReader>(mat, again);
  Opening o{shown, mat, budget, mat73, &compressed, reader->file()};

  SensorSource& acc = reader->source(kArchiveAcc);
  SensorSource& mag = reader->source(kArchiveMag);
  SensorSource& dep = reader->source(kArchiveDepth);
  // A record may lack the magnetometer (acceleration and depth), or both
  // vector sensors (depth alone); it then loads for its depth and dives.
  // The accelerometer without the depth, or the magnetometer without the
  // accelerometer, is refused as before.
  const bool withAcc = infoOf(o, "Aw") != nullptr || infoOf(o, "p") == nullptr;
  const bool withMag = infoOf(o, "Mw") != nullptr || (withAcc && infoOf(o, "Aw") == nullptr);
  if ((withAcc && !takeSensor(o, "Aw", "the accelerometer, whale frame", 3, acc)) ||
      (withMag && !takeSensor(o, "Mw", "the magnetometer, whale frame", 3, mag)) ||
      !takeSensor(o, "p", "the depth", 1, dep))
    return nullptr;
  if (withMag && !withAcc) {
    refuse(shown, "no variable Aw (the accelerometer, whale frame)");
    return nullptr;
  }
  for (SensorSource* s : {&acc, &mag, &dep}) {
    if (s->var == nullptr) continue;
    const auto found = compressed.find(s->var->name);
    if (s->readWhole && found != compressed.end()) {
      s->packed = found->second;
      reader->streamValues(*s, reader->file());
    }
  }
  const SensorSource& base = withAcc ? acc : dep;
  const long long n = base.samples;
  for (const SensorSource* s : {&mag, &dep})
    if (s->var != nullptr && s->samples != n) {
      refuse(shown, std::string(s->var->name) + " has " + std::to_string(s->samples) +
                           " samples, " + base.var->name + " " + std::to_string(n));
      return nullptr;
    }

  MatvarPtr fsVar = infoOf(o, "fs");
  double fs = 0.0;
  if (fsVar == nullptr) {
    refuse(shown, "no variable fs (the sampling rate)");
    return nullptr;
  }
  if (elementCount(fsVar.get()) == 1) fsVar.reset(Mat_VarRead(mat, "fs"));
  if (!scalarValue(fsVar.get(), fs)) {
    refuse(shown, "fs is not one number");
    return nullptr;
  }
  if (!(fs > 0.0 && fs <= kMaxRateHz)) {
    refuse(shown, "fs " + number(fs) + " is not a sampling rate (Hz, above 0, at most " +
                         number(kMaxRateHz) + ")");
    return nullptr;
  }

  if (!takeTagOn(o, n, rec)) return nullptr;
  const double firstDn = takeClock(o, n, fs, rec);
  takeDeclination(o, rec);
  takePositions(o, fs, firstDn, rec);

  const char* names[kArchiveSensorCount] = {"Aw", "Mw", "p"};
  for (int s = 0; s < kArchiveSensorCount; ++s) {
    ArchiveSensorInfo& info = rec.sensor[s];
    const SensorSource& src = reader->source(s);
    if (src.var == nullptr) continue;  // not in the file
    info.present = true;
    info.variable = names[s];
    info.components = src.components;
    info.samples = src.samples;
    info.rate = fs;
    info.frame = kWhaleFrame;
    info.axes = s == kArchiveDepth ? "" : kWhaleAxes;
    info.unit = s == kArchiveDepth ? "m" : "";
  }
  rec.animalFrame = true;
  return reader;
}
