#include "ReadSound.h"

#include <sys/types.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ClockDays.h"
#include "RecordSettings.h"
#include "InputFile.h"
#include "MTHeader.h"
#include "NumberText.h"
#include "fileSize.h"
#include "timeConvert.h"

namespace {

// Sample rates outside 1 Hz ... 1 MHz are not sound of a tag: such a header is
// refused before its rate sizes the sample buffer.
constexpr int kMaxSoundRate = 1000000;
// Values of the sample buffer at most (512 MB), whatever span the caller asks for.
constexpr double kMaxBufferValues = 268435456.0;


uint32_t le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The buffer size in values from a sample rate (Hz), a span (s) and the
// values per frame-second factor, bounded.
int boundedBufferSize(double values) {
  if (!(values > 0.0)) return 0;
  if (values > kMaxBufferValues) values = kMaxBufferValues;
  return static_cast<int>(values);
}

}  // namespace

void ReadSound::wavFileName(char* out, int outSize, const char* prefix, long long n) {
  if (n >= 1 && n <= 9) {
    std::snprintf(out, outSize, "%s0%lld.wav", prefix, n);
  } else {
    std::snprintf(out, outSize, "%s%lld.wav", prefix, n);
  }
}

void ReadSound::mtFileName(char* out, int outSize, const char* prefix, long long n) {
  if (n <= 9) {
    std::snprintf(out, outSize, "%s0000%lld.MT", prefix, n);
  } else if (n <= 99) {
    std::snprintf(out, outSize, "%s000%lld.MT", prefix, n);
  } else {
    std::snprintf(out, outSize, "%s00%lld.MT", prefix, n);
  }
}

ReadSound::ReadSound(const char* prefix, float span, int& rate, int& chans) {
  openSequence(prefix, span, rate, chans, false, 1);
  std::fprintf(stderr, "End of Read Sound\n");
}

ReadSound::ReadSound(const char* prefix, float span, int& rate, int& chans, int firstNumber) {
  openSequence(prefix, span, rate, chans, true, firstNumber);
}

ReadSound::~ReadSound() {
  for (FILE*& f : files) {
    if (f != nullptr) std::fclose(f);
    f = nullptr;
  }
  delete[] sampleBuffer;
  sampleBuffer = nullptr;
}

void ReadSound::openSequence(const char* prefix, float span, int& rate, int& chans, bool acousonde,
                             long long firstNumber) {
  for (int i = 0; i < MAX_SOUND_FILES; ++i) {
    fileStart[i] = 1e8;
    fileEnd[i] = 0.0;
  }
  currentFile = 0;
  bufferCursor = 0;
  fileCount = 0;
  double total = 0.0;  // s, running length of the files opened
  // The .MT start times are clock times: a sequence that runs past midnight
  // goes on on the next day.
  ClockDays days;

  if (prefix == nullptr) prefix = "";
  // Room for the prefix, up to four padding zeros, a 64-bit number and the extension.
  std::vector<char> name(std::strlen(prefix) + 40);
  const int nameSize = static_cast<int>(name.size());

  for (long long n = firstNumber; fileCount < MAX_SOUND_FILES; ++n) {
    int fileRate = 0;
    int fileChannels = 0;
    float length = 0.0f;  // s
    double start = 0.0;   // s of the day (.MT)
    bool opened;
    if (acousonde) {
      mtFileName(name.data(), nameSize, prefix, n);
      opened = openAcousondeFile(name.data(), fileRate, length, fileChannels, start);
    } else {
      wavFileName(name.data(), nameSize, prefix, n);
      opened = openSizeWavRaw(name.data(), fileRate, length, fileChannels);
    }
    if (!opened) break;
    // Every file of a sequence is read at the first file's rate and channel
    // count: a file that differs ends the sequence before it.
    if (fileCount > 0 && (fileRate != rate || fileChannels != channels)) {
      std::fprintf(stderr,
                   "Unsupported sound file %s: %d Hz with %d channels, the files before it %d "
                   "Hz with %d channels\n",
                   shownText(name.data()).c_str(), fileRate, fileChannels, rate, channels);
      soundRate = rate;
      closeCurrent();
      break;
    }
    rate = fileRate;

    if (fileCount == 0) {
      if (acousonde) {
        bufferSize = boundedBufferSize(static_cast<float>(fileRate * (span + 1.0f) * 2));
        std::fprintf(stderr, "BUFFER SIZE %d\n", bufferSize);
      } else {
        bufferSize = boundedBufferSize(static_cast<double>(fileRate * (span + 1.0f)) * 4.0);
      }
      halfSize = bufferSize / 2;
      sampleBuffer = new short[bufferSize > 0 ? bufferSize : 1]();
      channels = fileChannels;
      chans = fileChannels;
    }

    if (acousonde) {
      int h = 0, m = 0, sec = 0;
      timeConvert::clockParts(start, h, m, sec);
      char clock[16];
      std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", h, m, sec);
      days.onItsDay(start / 3600.0, clock,
                    [&name] { return "file " + shownText(name.data()); });
      start += days.addedHours() * 3600.0;
      fileStart[currentFile] = start;
      fileEnd[currentFile] = start + length;
      total += length;
    } else {
      fileStart[currentFile] = static_cast<float>(total);
      total += length;
      fileEnd[currentFile] = static_cast<float>(total);
    }
    std::fprintf(stderr, "WAVEEND %d %g\n", currentFile, fileEnd[currentFile]);
    ++currentFile;
    ++fileCount;
  }

  days.report(stderr, prefix, "sound file start");
  std::fprintf(stderr, "Total Time Min %g\n\n", total / 60.0);
  if (acousonde) std::fprintf(stderr, "%d\n", fileCount);
  currentFile = 0;

  if (fileCount == 0) {
    std::fprintf(stderr, "NO SOUND FILES:- check drive and config file\n");
    rate = 0;
    bufferSize = 0;
    halfSize = 0;
    return;
  }
  // The buffer starts out with the first samples of the first file.
  positioned_ = fseeko(files[0], static_cast<off_t>(headerBytes[0]), SEEK_SET) == 0;
  readPos_ = headerBytes[0];
  getBuffer(nullptr, 1, 1, 1.0f);
}

void ReadSound::closeCurrent() {
  if (files[currentFile] != nullptr) std::fclose(files[currentFile]);
  files[currentFile] = nullptr;
}

bool ReadSound::openSizeWavRaw(const char* name, int& rate, float& length, int& chans) {
  if (currentFile < 0 || currentFile >= MAX_SOUND_FILES) return false;
  const char* reason = nullptr;
  FILE* f = openInput(name, "rb", &reason);
  files[currentFile] = f;
  std::fprintf(stderr, "\n SOUND FILE %s\n", shownText(name).c_str());
  if (f == nullptr) {
    std::fprintf(stderr, "No sound available \n");
    reportInputProblem(stderr, name, reason);
    return false;
  }
  const long long size = fileSize(f);  // bytes, header included
  std::fprintf(stderr, "FILE LEN BYTES %lld\n", size);

  // "RIFF" size "WAVE", then chunks of a 4-byte id, a 32-bit size and the
  // body (padded to an even length): the format from "fmt ", the sound from
  // "data". Only the data chunk's body is sound; the header and any chunk
  // after the data never are.
  unsigned char riff[12] = {};
  std::rewind(f);
  const bool isWave = std::fread(riff, 1, sizeof riff, f) == sizeof riff &&
                      std::memcmp(riff, "RIFF", 4) == 0 && std::memcmp(riff + 8, "WAVE", 4) == 0;
  bool haveFormat = false;
  int format = 0, channelCount = 0, blockAlign = 0, bits = 0;
  int64_t sampleRate = 0, byteRate = 0;
  long long dataStart = -1;    // byte offset of the first sample
  long long declared = 0;      // bytes of sound the data chunk declares
  for (long long at = 12; isWave && at + 8 <= size;) {
    unsigned char chunk[24] = {};
    if (fseeko(f, static_cast<off_t>(at), SEEK_SET) != 0) break;
    const size_t got = std::fread(chunk, 1, sizeof chunk, f);
    if (got < 8) break;
    const long long bodyBytes = le32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0 && bodyBytes >= 16 && got >= 24) {
      format = chunk[8] | (chunk[9] << 8);
      channelCount = chunk[10] | (chunk[11] << 8);
      sampleRate = le32(chunk + 12);
      byteRate = le32(chunk + 16);
      blockAlign = chunk[20] | (chunk[21] << 8);
      bits = chunk[22] | (chunk[23] << 8);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      dataStart = at + 8;
      declared = bodyBytes;
      break;
    }
    at += 8 + bodyBytes + (bodyBytes & 1);
  }
  std::fprintf(stderr, "format %d   Channels %d\n", format, channelCount);
  std::fprintf(stderr, "FREQUENCY %lld    Bytes/sec %lld\n", static_cast<long long>(sampleRate),
               static_cast<long long>(byteRate));

  // Only what the reader can serve is accepted: 16-bit PCM (plain or in the
  // extensible layout) with a usable rate and channel count, a byte rate and
  // block size that agree with them, and some sound.
  const char* refusal = nullptr;
  char why[200];
  const long long held = dataStart >= 0 ? size - dataStart : 0;  // bytes after the chunk header
  if (!isWave || !haveFormat || dataStart < 0) {
    refusal = "no \"WAVE\" and \"data\" header";
  } else if ((format != 1 && format != 0xFFFE) || bits != 16) {
    std::snprintf(why, sizeof why, "format %d with %d bits per sample; only 16-bit PCM sound is read",
                  format, bits);
    refusal = why;
  } else if (channelCount < 1) {
    std::snprintf(why, sizeof why, "%d channels", channelCount);
    refusal = why;
  } else if (sampleRate < 1 || sampleRate > kMaxSoundRate) {
    std::snprintf(why, sizeof why, "sample rate %lld Hz", static_cast<long long>(sampleRate));
    refusal = why;
  } else if (byteRate != sampleRate * channelCount * 2) {
    std::snprintf(why, sizeof why,
                  "byte rate %lld disagrees with %lld Hz x %d channels x 2 bytes per sample",
                  static_cast<long long>(byteRate), static_cast<long long>(sampleRate),
                  channelCount);
    refusal = why;
  } else if (blockAlign != channelCount * 2) {
    std::snprintf(why, sizeof why,
                  "block size %d disagrees with %d channels x 2 bytes per sample", blockAlign,
                  channelCount);
    refusal = why;
  } else if (declared == 0) {
    refusal = "the data chunk holds no sound (0 bytes)";
  } else if (held < blockAlign) {
    std::snprintf(why, sizeof why, "the data chunk declares %lld bytes, the file holds none",
                  declared);
    refusal = why;
  }
  if (refusal != nullptr) {
    std::fprintf(stderr, "Unsupported sound file %s: %s\n", shownText(name).c_str(), refusal);
    closeCurrent();
    return false;
  }

  // The smaller of the declared size and what the file holds, in whole frames.
  long long dataBytes = declared;
  if (declared > held) {
    dataBytes = held;
    std::fprintf(stderr,
                 "Sound file %s: the data chunk declares %lld bytes, the file holds %lld; %lld "
                 "read\n",
                 shownText(name).c_str(), declared, held, held / blockAlign * blockAlign);
  }
  dataBytes = dataBytes / blockAlign * blockAlign;

  length = static_cast<float>(static_cast<double>(dataBytes) / static_cast<double>(byteRate));
  std::fprintf(stderr, "FILE LEN MIN   %g\n", length / 60.0f);
  headerBytes[currentFile] = static_cast<int>(dataStart);
  dataEnd[currentFile] = dataStart + dataBytes;
  soundRate = static_cast<int>(sampleRate);
  rate = static_cast<int>(sampleRate);
  chans = channelCount;
  return true;
}

bool ReadSound::openAcousondeFile(const char* name, int& rate, float& length, int& chans,
                                  double& start) {
  if (currentFile < 0 || currentFile >= MAX_SOUND_FILES) return false;
  const char* reason = nullptr;
  FILE* f = openInput(name, "rb", &reason);
  files[currentFile] = f;
  std::fprintf(stderr, "\n SOUND FILE %s\n", shownText(name).c_str());
  if (f == nullptr) {
    std::fprintf(stderr, "No sound file %s \n", shownText(name).c_str());
    reportInputProblem(stderr, name, reason);
    return false;
  }
  chans = 1;
  const long long size = fileSize(f);
  const long long count = (size - MTHeader::kSize) / 2;  // 16-bit samples after the header

  MTHeader h;
  std::rewind(f);
  if (!h.read(f)) {
    std::fprintf(stderr, "Unsupported sound file %s: shorter than its %d-byte header\n",
                 shownText(name).c_str(), MTHeader::kSize);
    closeCurrent();
    return false;
  }
  std::fprintf(stderr, "SIG %s  ", shownText(&h.signMarker, &h.signMarker + 1).c_str());
  if (h.isSigned()) std::fprintf(stderr, "signed \n");
  std::fprintf(stderr, "Mon Day Yr %s:%s:%s   ", shownText(h.textFrom(104)).c_str(),
               shownText(h.textFrom(107)).c_str(), shownText(h.textFrom(110)).c_str());
  std::fprintf(stderr, "Hour Min Sec %d: %d: %d\n", h.hour, h.minute, h.second);
  // The start is a time of day: the file is placed in the sequence by it.
  if (const char* problem = h.startProblem()) {
    std::fprintf(stderr, "Unsupported sound file %s: start %d:%d:%d.%d %s\n",
                 shownText(name).c_str(), h.hour, h.minute, h.second, h.millisecond, problem);
    closeCurrent();
    return false;
  }
  start = h.startSeconds();

  // s per sample, held in single precision as the header's text is read.
  const float period = static_cast<float>(h.period);
  // The rate 1 / period must lie in 1 Hz ... 1 MHz before it sizes anything.
  if (!(period >= 1.0f / kMaxSoundRate && period <= 1.0f)) {
    std::fprintf(stderr, "Unsupported sound file %s: sample period %g s\n", shownText(name).c_str(),
                 period);
    closeCurrent();
    return false;
  }
  const float frequency = 1.0f / period;  // Hz
  std::fprintf(stderr, "PERIOD FREQ %g  %g\n", period, frequency);
  length = static_cast<float>(count) * period;
  std::fprintf(stderr, "FLEN MIN %g%lld %g\n", length, count, length / 60.0f);
  // A whole number of Hz: the period is a rounded decimal of 1 / rate, so its
  // inverse lies just below or above the rate (1 / 0.001 is 999.99994 in single
  // precision, 1 / 1.0416667e-05 is 95999.997 in double) and is rounded, not
  // truncated.
  soundRate = static_cast<int>(std::lround(frequency));
  rate = soundRate;
  headerBytes[currentFile] = MTHeader::kSize;
  dataEnd[currentFile] = MTHeader::kSize + 2 * count;
  return true;
}

void ReadSound::goTo(float t, float tagOnSec, int tagType) {
  std::fprintf(stderr, "TIME %g\n", t);
  if (tagType == TAG_ACOUSONDE) t = t + tagOnSec;  // time of day, the unit of the .MT starts

  currentFile = 0;
  for (int i = 0; i < fileCount && t > fileStart[i]; ++i) {
    currentFile = i;
    std::fprintf(stderr, "FS %g :", fileStart[i]);
    if (i % 5 == 4) std::fprintf(stderr, "\n");
  }
  std::fprintf(stderr, "\n");
  const double intoFile = t - fileStart[currentFile];  // s
  std::fprintf(stderr, "Current file  %d\n", currentFile);
  std::fprintf(stderr, "Time into file%g   Channels      %d\n", intoFile, channels);
  std::fprintf(stderr, "Header        %d\n", headerBytes[currentFile]);

  // Byte of the sample: header + rate * time * 2 bytes * channels, then to the
  // second 16-bit value of its 4-byte group.
  const long double exact = static_cast<long double>(headerBytes[currentFile]) +
                            static_cast<long double>(soundRate) * intoFile * 2.0L * channels;
  bool inRange = std::isfinite(static_cast<double>(exact)) && exact > -9.0e18L && exact < 9.0e18L;
  long long pos = inRange ? static_cast<long long>(exact) : -1;
  pos = (pos / 4) * 4 + 2;
  std::fprintf(stderr, "TIME POS %lld\n", pos);

  positioned_ = false;
  if (fileCount > 0 && files[currentFile] != nullptr) {
    if (inRange && pos >= 0 && fseeko(files[currentFile], static_cast<off_t>(pos), SEEK_SET) == 0) {
      positioned_ = true;
      readPos_ = pos;
    } else {
      std::printf("Fseek failed");
    }
  }
  bufferCursor = 0;
}

void ReadSound::getBuffer(float* copy, int step, int /*ignored*/, float gain) {
  std::fprintf(stderr, "GET BUFFER %d\n", currentFile);
  std::fprintf(stderr, "Samples %d\n", 2 * halfSize);
  if (sampleBuffer == nullptr) return;

  const int want = 2 * halfSize;
  size_t got = 0;
  FILE* f = (currentFile >= 0 && currentFile < fileCount) ? files[currentFile] : nullptr;
  // Sound ends where the file's data ends: bytes after it (other chunks) are
  // not read as samples.
  long long left = positioned_ ? (dataEnd[currentFile] - readPos_) / 2 : 0;  // values
  if (left > want) left = want;
  if (left > 0 && f != nullptr) {
    got = std::fread(sampleBuffer, 2, static_cast<size_t>(left), f);
    readPos_ += 2 * static_cast<long long>(got);
    // Little-endian words to host order, in place (each value occupies exactly its own bytes).
    unsigned char* bytes = reinterpret_cast<unsigned char*>(sampleBuffer);
    for (size_t i = 0; i < got; ++i) {
      const uint16_t u = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
      sampleBuffer[i] = static_cast<short>(static_cast<int16_t>(u));
    }
  }
  // Past the end of the file (the read does not go on into the next file) or
  // after a failed seek there is no sound: zeros, never the samples of an
  // earlier read.
  for (size_t i = got; i < static_cast<size_t>(bufferSize); ++i) sampleBuffer[i] = 0;

  if (copy != nullptr) {
    const float scale = gain * 8.0f / 32768.0f;
    for (int k = 0; k < halfSize; ++k) {
      const long long at = static_cast<long long>(step) * k * channels;
      copy[k] = (at >= 0 && at < bufferSize) ? sampleBuffer[at] * scale : 0.0f;
    }
  }
  bufferCursor = 0;
}

void ReadSound::getNext(float* window, int n, float gain) {
  for (int i = 0; i < n; ++i) {
    const long long at = bufferCursor + static_cast<long long>(i) * channels;
    window[i] = (sampleBuffer != nullptr && at >= 0 && at < bufferSize) ? sampleBuffer[at] * gain : 0.0f;
  }
  const long long values = static_cast<long long>(n) * channels;
  long long next = bufferCursor + values - values / 2;
  if (next > bufferSize) next = bufferSize;  // beyond the buffer every window is zeros
  if (next < 0) next = 0;
  bufferCursor = static_cast<int>(next);
}
