#include "saveTiff.h"

#include <GL/gl.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "NumberText.h"
#include "SafeFile.h"

namespace {

constexpr int kBytesPerPixel = 4;  // red, green, blue, alpha

// A w x h RGBA buffer, or null for an empty size.
std::unique_ptr<unsigned char[]> pixelBuffer(int w, int h) {
  if (w <= 0 || h <= 0) return nullptr;
  return std::unique_ptr<unsigned char[]>(
      new unsigned char[static_cast<size_t>(w) * static_cast<size_t>(h) * kBytesPerPixel]());
}

// Reads w x h pixels of the back buffer from the lower-left corner.
void readBack(int w, int h, unsigned char* rgba) {
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);  // rows of 4 * w bytes, no padding
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

// The TIFF library writes through these into a SafeFile, so that a picture
// replaces an earlier file of its name only once it is complete.
tmsize_t tiffRead(thandle_t h, void* buf, tmsize_t size) {
  return static_cast<tmsize_t>(static_cast<SafeFile*>(h)->read(buf, static_cast<size_t>(size)));
}
tmsize_t tiffWrite(thandle_t h, void* buf, tmsize_t size) {
  return static_cast<SafeFile*>(h)->write(buf, static_cast<size_t>(size)) ? size : -1;
}
toff_t tiffSeek(thandle_t h, toff_t offset, int whence) {
  const long long at = static_cast<SafeFile*>(h)->seek(static_cast<long long>(offset), whence);
  return at < 0 ? static_cast<toff_t>(-1) : static_cast<toff_t>(at);
}
int tiffClose(thandle_t) {
  return 0;  // the SafeFile ends the file
}
toff_t tiffSize(thandle_t h) {
  const long long size = static_cast<SafeFile*>(h)->size();
  return size > 0 ? static_cast<toff_t>(size) : 0;
}
int tiffMap(thandle_t, void**, toff_t*) {
  return 0;  // no mapping: the library reads and writes through the calls above
}
void tiffUnmap(thandle_t, void*, toff_t) {}

// Writes the fields and rows of a w x h RGBA picture (rgba from the lower-left
// corner) and closes tif; false when the library failed.
bool writeAndClose(TIFF* tif, const unsigned char* rgba, int w, int h) {
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(w));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(h));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);

  const size_t rowBytes = static_cast<size_t>(w) * kBytesPerPixel;
  bool ok = true;
  // File scanline 0 is the top of the picture: the buffer's last row.
  for (int r = 0; r < h && ok; ++r) {
    const unsigned char* row = rgba + static_cast<size_t>(h - 1 - r) * rowBytes;
    ok = TIFFWriteScanline(tif, const_cast<unsigned char*>(row), static_cast<uint32_t>(r), 0) >= 0;
  }
  // TIFFClose reports nothing: the directory is written and checked here.
  if (ok && TIFFFlush(tif) == 0) ok = false;
  TIFFClose(tif);
  return ok;
}

}  // namespace

saveTiff::saveTiff(int w, int h) : width(w), height(h), imagesSaved(0) {}

bool saveTiff::saveImage(const char* name, const unsigned char* rgba, int w, int h,
                         bool flushToDisk) {
  if (w <= 0 || h <= 0 || rgba == nullptr) {
    fprintf(stderr, "EMPTY PICTURE NOT WRITTEN %s\n", shownText(name).c_str());
    return false;
  }
  SafeFile out(name, flushToDisk);
  TIFF* tif = out.failed() ? nullptr
                           : TIFFClientOpen(name, "w", &out, tiffRead, tiffWrite, tiffSeek,
                                            tiffClose, tiffSize, tiffMap, tiffUnmap);
  // A picture that cannot be written is skipped and the run goes on.
  const bool written = tif != nullptr && writeAndClose(tif, rgba, w, h);
  if (!written) out.fail(EIO);  // when the library refused or failed without a failed write
  if (!out.finish()) {
    fprintf(stderr, "CANNOT WRITE %s\n", shownText(name).c_str());
    out.reportFailure();
    return false;
  }
  imagesSaved += 1;
  return true;
}

int saveTiff::saveFrame(int n) {
  auto buffer = pixelBuffer(width, height);
  if (buffer) readBack(width, height, buffer.get());
  return writeMovieFrame(n, buffer.get());
}

void saveTiff::saveFrame(int n, const char* name, int t) {
  auto buffer = pixelBuffer(width, height);
  if (buffer) readBack(width, height, buffer.get());
  writeStill(n, name, t, buffer.get());
}

int saveTiff::writeMovieFrame(int n, const unsigned char* rgba) {
  char name[kPictureNameSize];
  // The frame's number is claimed first: the file made exclusively, a number
  // another program holds passed over.
  int claim = -1;
  int claimErr = 0;
  const bool picture = width > 0 && height > 0 && rgba != nullptr;
  for (;; ++n) {
    movieFrameName(name, n);
    if (!picture) break;  // nothing to write: saveImage says so
    claim = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (claim >= 0 || errno != EEXIST || n == INT_MAX) {
      claimErr = claim >= 0 ? 0 : errno;
      break;
    }
  }
  fprintf(stderr, "SAVE  %d %d %d\n", n, width, height);
  fprintf(stderr, "%s\n", shownText(name).c_str());
  if (picture && claim < 0) {
    fprintf(stderr, "CANNOT WRITE %s\n", shownText(name).c_str());
    reportWriteFailure(name, claimErr);
    return n;
  }
  if (claim >= 0) ::close(claim);
  // A frame is not flushed to the disk on its own: that would slow the
  // recording to the disk's pace, and a lost frame is drawn again.
  if (!saveImage(name, rgba, width, height, false) && picture) {
    // The claim is still the empty file made above: the number is free again.
    ::unlink(name);
  }
  return n;
}

bool saveTiff::prepareMovieFolder(int* nextFrame) {
  const char* folder = kMovieFolder;
  struct stat st;
  if (::stat(folder, &st) != 0) {
    if (errno != ENOENT || ::mkdir(folder, 0777) != 0) {
      fprintf(stderr, "CANNOT RECORD : folder %s : %s\n", shownText(folder).c_str(),
              strerror(errno));
      return false;
    }
    fprintf(stderr, "FOLDER %s MADE for the movie frames\n", shownText(folder).c_str());
    return true;
  }
  const int err = !S_ISDIR(st.st_mode) ? ENOTDIR : (::access(folder, W_OK | X_OK) != 0 ? errno : 0);
  if (err != 0) {
    fprintf(stderr, "CANNOT RECORD : folder %s : %s\n", shownText(folder).c_str(), strerror(err));
    return false;
  }
  // A recording killed while it wrote a frame left the frame's temporary and
  // its empty claim: both go, so that the movie holds no empty frame.
  for (const std::string& frame : removeLeftoverTemporaries(folder)) {
    const std::string path = std::string(folder) + "/" + frame;
    struct stat claim;
    if (::lstat(path.c_str(), &claim) == 0 && S_ISREG(claim.st_mode) && claim.st_size == 0 &&
        frame.compare(0, 5, "Slide") == 0)
      ::unlink(path.c_str());
  }
  // A new recording goes on after the frames already there (an earlier run's
  // movie, or this run's earlier recordings), as the sample files do.
  const int highest = highestMovieFrame(folder);
  if (highest == INT_MAX) {
    fprintf(stderr, "CANNOT RECORD : folder %s : no frame number left\n", folder);
    return false;
  }
  if (highest >= *nextFrame) {
    *nextFrame = highest + 1;
    char name[kPictureNameSize];
    movieFrameName(name, *nextFrame);
    fprintf(stderr, "RECORDING FROM %s (%s holds earlier frames)\n", name, folder);
  }
  return true;
}

int saveTiff::highestMovieFrame(const char* folder) {
  DIR* dir = ::opendir(folder);
  if (dir == nullptr) return 0;
  constexpr const char* kStem = "Slide";
  const size_t stemLength = strlen(kStem);
  int highest = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (strncmp(name, kStem, stemLength) != 0) continue;
    const char* digits = name + stemLength;
    size_t count = 0;
    while (digits[count] >= '0' && digits[count] <= '9') ++count;
    if (count == 0 || strcmp(digits + count, ".tiff") != 0) continue;
    // Leading zeros do not count toward the nine digits an int always holds.
    while (count > 1 && *digits == '0') {
      ++digits;
      --count;
    }
    const long number = count > 9 ? static_cast<long>(INT_MAX) : std::strtol(digits, nullptr, 10);
    if (number > highest) highest = static_cast<int>(number > INT_MAX ? INT_MAX : number);
  }
  ::closedir(dir);
  return highest;
}

void saveTiff::writeStill(int n, const char* name, int t, const unsigned char* rgba) {
  fprintf(stderr, "SAVE  %d\n", n);
  char fileName[kPictureNameSize];
  stillName(fileName, name, t);
  fprintf(stderr, "%s\n", shownText(fileName).c_str());
  saveImage(fileName, rgba, width, height);

  const int halfW = width / 2, halfH = height / 2;
  const int quarterW = halfW / 2, quarterH = halfH / 2;
  auto half = pixelBuffer(halfW, halfH);
  auto quarter = pixelBuffer(quarterW, quarterH);
  if (rgba != nullptr && half) antiAlias2(width, height, rgba, half.get());
  if (half && quarter) antiAlias2(halfW, halfH, half.get(), quarter.get());
  quarterStillName(fileName, name, t);
  fprintf(stderr, "%s\n", shownText(fileName).c_str());
  // A window under 4 pixels wide or high has no quarter picture.
  if (quarter) saveImage(fileName, quarter.get(), quarterW, quarterH);
}

void saveTiff::antiAlias2(int w, int h, const unsigned char* source, unsigned char* target) {
  const int tw = w / 2, th = h / 2;
  const size_t sourceRow = static_cast<size_t>(w) * kBytesPerPixel;
  for (int i = 0; i < th; ++i) {
    for (int j = 0; j < tw; ++j) {
      const unsigned char* a = source + static_cast<size_t>(2 * i) * sourceRow + 2 * j * kBytesPerPixel;
      const unsigned char* b = a + kBytesPerPixel;  // right neighbour
      const unsigned char* c = a + sourceRow;       // row above
      const unsigned char* d = c + kBytesPerPixel;
      unsigned char* out = target + (static_cast<size_t>(i) * tw + j) * kBytesPerPixel;
      for (int k = 0; k < 3; ++k) out[k] = static_cast<unsigned char>((a[k] + b[k] + c[k] + d[k]) >> 2);
      out[3] = 255;
    }
  }
}

void saveTiff::movieFrameName(char* out, int n) {
  snprintf(out, kPictureNameSize, "%s/Slide%05i.tiff", kMovieFolder, n);
}

void saveTiff::stillName(char* out, const char* name, int t) {
  snprintf(out, kPictureNameSize, "%s_%d.tiff", name, t);
}

void saveTiff::quarterStillName(char* out, const char* name, int t) {
  snprintf(out, kPictureNameSize, "%s_s_%d.tiff", name, t);
}
