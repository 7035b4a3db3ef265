/*
 * Builds a reader's request from the record settings, writes an archive's statements back into
 * those settings, and manages the channel arrays a record owns. The destructor and move assignment
 * walk one list of member pointers covering all eight channels. A moved-from record is left with
 * null channels, so its destructor frees nothing twice.
 */
#include "RawRecord.h"

#include <utility>

#include "RecordSettings.h"

RawReadRequest rawReadRequest(const char* name, int fileNumber, const RecordSettings& record) {
  RawReadRequest request;
  request.name = name;
  request.fileNumber = fileNumber;
  request.rawSmooth = record.rawSmooth;
  request.rawSampleRate = record.rawSampleRate;
  request.rawSampleGiven = record.rawSampleGiven;
  request.tagOnSec = record.tagOnSec;
  request.tagOnGiven = record.tagOnGiven;
  request.declination = record.declination;
  request.declinationGiven = record.declinationGiven;
  return request;
}

void applyArchiveStatements(const ArchiveStatements& statements, RecordSettings& record) {
  if (statements.rateFromFile) record.rawSampleRate = statements.rawSampleRate;
  // -1 means the archive gave no tag-on, and the configured one stands.
  if (statements.tagOn >= 0) {
    const int whole = statements.tagOn;
    const int h = whole / 3600, mi = (whole / 60) % 60, se = whole % 60;
    // For example, tagOn 3725 gives 1 h, 2 min, 5 s, so 1.0347 hours.
    record.tagOnHours = static_cast<float>(h + mi / 60.0 + se / 3600.0);
    record.tagOnSec = static_cast<float>(whole);
  }
  if (statements.declinationFromFile) record.declination = statements.declination;
}

namespace {

// The record's channel members, in one list for release and hand-over.
float* RawRecord::*const kChannels[] = {&RawRecord::accX,  &RawRecord::accY, &RawRecord::accZ,
                                        &RawRecord::magX,  &RawRecord::magY, &RawRecord::magZ,
                                        &RawRecord::depth, &RawRecord::temp};

}  // namespace

RawRecord::~RawRecord() {
  for (float* RawRecord::*c : kChannels) {
    float* channel = this->*c;
    delete[] channel;
  }
}

// The members start at their null defaults, so the assignment's delete[] calls free nothing here.
RawRecord::RawRecord(RawRecord&& other) noexcept {
  *this = std::move(other);
}

RawRecord& RawRecord::operator=(RawRecord&& other) noexcept {
  // Without this guard, a self-move would delete the record's own arrays and keep dangling
  // pointers.
  if (this == &other) return *this;
  for (float* RawRecord::*c : kChannels) {
    float*& channel = this->*c;
    delete[] channel;
    channel = other.*c;
    other.*c = nullptr;
  }
  count = other.count;
  hasMagnetometer = other.hasMagnetometer;
  hasAccelerometer = other.hasAccelerometer;
  tagNumber = other.tagNumber;
  startTime = other.startTime;
  recordCount = other.recordCount;
  calibration = other.calibration;
  animalFrame = other.animalFrame;
  statements = std::move(other.statements);
  return *this;
}

void RawRecord::releaseSensorChannels() {
  for (float** c : {&accX, &accY, &accZ, &magX, &magY, &magZ}) {
    float*& channel = *c;
    delete[] channel;
    // Nulling the pointer keeps the destructor from freeing it a second time.
    channel = nullptr;
  }
}
