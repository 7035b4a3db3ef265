/*
 * Builds WAV and .MT sound files whose samples all come from value(), a pure function of the
 * sequence frame and channel. The sequence writers only advance a running frame counter, so each
 * file continues the signal where the previous one stopped. WAV bytes are assembled little-endian
 * by put16 and put32 into one buffer and handed to SafeFile in one write. .MT files go through
 * TagWriter::writeMTFile with a channel description filled in here. Both sequence writers return
 * false at the first file that fails, and the files already written stay.
 */
#include "SoundWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ReadSound.h"
#include "SafeFile.h"
#include "TagWriter.h"

namespace {

// Appends v's low 16 bits, low byte first, as RIFF fields need; any higher bits are dropped.
void put16(std::vector<unsigned char>& b, uint32_t v) {
  b.push_back(static_cast<unsigned char>(v & 0xff));
  b.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
}

// 32-bit little-endian: the low half first, then the high half.
void put32(std::vector<unsigned char>& b, uint32_t v) {
  put16(b, v & 0xffff);
  put16(b, v >> 16);
}

// Copies the characters without the terminating zero, so each chunk tag takes exactly four bytes.
void putText(std::vector<unsigned char>& b, const char* s) {
  b.insert(b.end(), s, s + std::strlen(s));
}

// 64-bit mixing function (splitmix64 finaliser): a fixed pseudo-random word per index.
uint64_t mix(uint64_t z) {
  z += 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

// When stepFrame is 0 or more, stepAmplitude is used for that frame and every later one. kRamp
// ignores the amplitude altogether.
int16_t SoundWriter::value(long long frame, int channel) const {
  const long long index = frame * channels + channel;
  const double amplitude = stepFrame >= 0 && frame >= stepFrame ? stepAmplitude : this->amplitude;
  switch (signal) {
    case kRamp:
      // The index modulo 65536 is reinterpreted as signed, so index 40000 gives -25536: the ramp
      // wraps to negative values instead of saturating.
      return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned long long>(index) & 0xffffu));
    case kTone: {
      const double v = amplitude / (1.0 + channel) *
                       std::sin(2.0 * 3.14159265358979323846 * toneHz * static_cast<double>(frame) / rate);
      // Clamped to the 16-bit range before rounding, so amplitudes above 32767 flatten the peaks
      // instead of overflowing.
      return static_cast<int16_t>(std::lround(std::fmax(-32768.0, std::fmin(32767.0, v))));
    }
    case kNoise: {
      // The top 53 bits of the hash are scaled into [0, 1), then mapped to [-1, 1) and multiplied
      // by the amplitude capped at 32767, so the result always fits int16.
      const double u = static_cast<double>(mix(static_cast<uint64_t>(index)) >> 11) / 9007199254740992.0;
      return static_cast<int16_t>(std::lround((2.0 * u - 1.0) * std::fmin(amplitude, 32767.0)));
    }
  }
  // Reached only for a signal value outside the enum.
  return 0;
}

long SoundWriter::wavFramesFor(double seconds) const {
  return static_cast<long>(std::lround(seconds * rate));
}

bool SoundWriter::writeWav(const char* name, long long firstFrame, long frames) const {
  // Example: 16-bit mono with 1000 frames gives dataBytes 2000. The RIFF size is then 36 + 2000 =
  // 2036, the 44-byte header less the 8 bytes of "RIFF" and its size field.
  const int bytesPerValue = wavBits / 8;
  const uint32_t dataBytes = static_cast<uint32_t>(frames) * channels * bytesPerValue;
  std::vector<unsigned char> b;
  b.reserve(static_cast<size_t>(wavHeaderBytes()) + dataBytes);
  putText(b, "RIFF");
  put32(b, static_cast<uint32_t>(wavHeaderBytes() - 8) + dataBytes);
  putText(b, "WAVE");
  putText(b, "fmt ");
  put32(b, 16);
  put16(b, static_cast<uint32_t>(wavFormat));
  put16(b, static_cast<uint32_t>(channels));
  put32(b, static_cast<uint32_t>(rate));
  put32(b, static_cast<uint32_t>(rate) * channels * bytesPerValue);
  put16(b, static_cast<uint32_t>(channels * bytesPerValue));
  put16(b, static_cast<uint32_t>(wavBits));
  // 26 bytes: the tag, size 18, "INFO", "ICMT", size 6, then "sim" and three zero bytes. This
  // accounts for the 70-byte header.
  if (wavListChunk) {
    putText(b, "LIST");
    put32(b, 18);
    putText(b, "INFOICMT");
    put32(b, 6);
    putText(b, "sim");
    b.push_back(0);
    b.push_back(0);
    b.push_back(0);
  }
  putText(b, "data");
  put32(b, dataBytes);
  for (long i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      const int16_t v = value(firstFrame + i, c);
      // Only format 3 with 32 bits stores floats. Any other combination writes the 16-bit value
      // followed by zero bytes up to bytesPerValue.
      if (wavFormat == 3 && wavBits == 32) {
        const float f = v / 32768.0f;
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        put32(b, u);
      } else {
        put16(b, static_cast<uint16_t>(v));
        for (int extra = 2; extra < bytesPerValue; ++extra) b.push_back(0);
      }
    }
  }
  // The whole file is built first, so SafeFile sees a single write; the result is that of commit.
  SafeFile file(name);
  file.write(b.data(), b.size());
  return file.commit();
}

// Files are numbered from 1, and each starts at the frame after the previous file's last. For
// example, {1000, 500} writes frames 0 to 999 and then 1000 to 1499.
bool SoundWriter::writeWavSequence(const char* prefix, const std::vector<long>& framesPerFile) const {
  long long first = 0;
  char name[4096];
  for (size_t i = 0; i < framesPerFile.size(); ++i) {
    ReadSound::wavFileName(name, sizeof name, prefix, static_cast<long long>(i) + 1);
    if (!writeWav(name, first, framesPerFile[i])) return false;
    first += framesPerFile[i];
  }
  return true;
}

bool SoundWriter::writeMT(const char* name, double startOfDay, long long firstFrame, long count) const {
  TagWriter::MTChannel ch;
  ch.abbreviation = "HYD";
  // Rounded to milliseconds before splitting: 37845.6789 s becomes 37845679 ms, which is
  // 10:30:45.679. Hours are not reduced modulo 24.
  const long long ms = std::llround(startOfDay * 1000.0);
  ch.hour = static_cast<int>(ms / 3600000);
  ch.minute = static_cast<int>(ms / 60000 % 60);
  ch.second = static_cast<int>(ms / 1000 % 60);
  ch.millisecond = static_cast<int>(ms % 1000);
  ch.period = 1.0 / rate;
  ch.bits = 16;
  ch.isSigned = true;
  ch.calMin = -1.0;
  ch.calMax = 1.0;
  ch.text = "simulated sound";
  // A count of zero or less gives an empty buffer.
  std::vector<int16_t> samples(static_cast<size_t>(count > 0 ? count : 0));
  // Only channel 0 is taken, as the file holds one channel.
  for (long i = 0; i < count; ++i) samples[static_cast<size_t>(i)] = value(firstFrame + i, 0);
  return TagWriter::writeMTFile(name, ch, samples.data(), count);
}

bool SoundWriter::writeMTSequence(const char* prefix, int firstNumber, double startOfDay,
                                  const std::vector<long>& samplesPerFile, double gapSeconds) const {
  long long first = 0;
  char name[4096];
  for (size_t i = 0; i < samplesPerFile.size(); ++i) {
    ReadSound::mtFileName(name, sizeof name, prefix, static_cast<long long>(firstNumber) + static_cast<long long>(i));
    // Example: rate 1000, {5000, 5000} and gapSeconds 2 give a second file that starts 5 + 2 s
    // after startOfDay. Its samples still continue at frame 5000.
    const double start = startOfDay + static_cast<double>(first) / rate + gapSeconds * static_cast<double>(i);
    if (!writeMT(name, start, first, samplesPerFile[i])) return false;
    first += samplesPerFile[i];
  }
  return true;
}
