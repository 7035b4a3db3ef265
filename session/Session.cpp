// Session start-up: defaults, opening the configuration, loading the data
// set and making the objects of a run. The configuration words themselves are
// read in SessionConfig.cpp.
#include "Session.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "ArchiveConfig.h"
#include "ConfigWords.h"
#include "DataFiles.h"
#include "NumberText.h"
#include "DXF.h"
#include "Fixes.h"
#include "Fourier.h"
#include "SessionSettings.h"
#include "Histo.h"
#include "InputFile.h"
#include "NumberText.h"
#include "RawLayouts.h"
#include "RawRecord.h"
#include "RawTrackStart.h"
#include "RecordMagnetometer.h"
#include "SafeFile.h"
#include "SoundSpectrogram.h"
#include "TrackFiles.h"
#include "acouSpeed.h"
#include "combineSamples.h"
#include "constants.h"
#include "hillClimb.h"

namespace {

// The smallest data set the start-up accepts: the cursor and set-point start
// at sample 100, the time slider runs from 2 to samples - 100 and the start-up
// depth histogram covers samples 10 ... samples - 10.
constexpr int kMinStartupSamples = 120;

// Body model file of each animal kind (any other kind: the humpback).
const char* bodyModelFile(int animal) {
  switch (animal) {
    case ANIMAL_MANATEE:
      return "Manatee.dxf";
    case ANIMAL_BEAKED:
      return "BeakedWhale.dxf";
    case ANIMAL_DOLPHIN:
      return "Dolphin.dxf";
    case ANIMAL_BLUE:
      return "blue_whale.dxf";
    case ANIMAL_PILOT:
      return "pilot_whale.dxf";
    default:
      return "Humpback-whale.dxf";
  }
}

}  // namespace

Session::Session(SessionSettings* g) : settings(g), georef(&g->record) {
  data.vecFileCount = 0;
  data.wtkTimes = new double[kWtkMaxRecords]();
  setStartValues();
}

void Session::setStartValues() {
  data.nSamples = 500000;
  // The settings' start values that belong to the session.
  settings->record.sampleRate = 2.0f;  // Hz
  settings->track.georefShiftPending = true;
}

Session::~Session() {
  delete animalModel;
  delete replaced;
}

Session::ReplacedObjects::~ReplacedObjects() {
  delete spectrogram;
  delete averager;
  delete next;
}

Session::Session(char* configName, SessionSettings* g) : Session(g) {
  FILE* cfg = openConfiguration(configName);
  ConfigResult config = readConfiguration(cfg, configName);
  std::fclose(cfg);
  loadDataSet(config);
  buildStartupObjects(config);
  startJournal(config);
}

static_assert(kArchiveNameSize == kDataFileNameSize,
              "an archive's name typed at the start may be as long as its data key accepts");

// Opens a configuration: the file itself, or for an archive's name (".nc",
// ".mat") a configuration made from the archive, shown on err so that it can
// be saved and edited.
FILE* openConfigOrArchive(const char* name, const char** reason, FILE* err) {
  const RawLayout* layout = archiveLayoutOfName(name);
  FILE* f = openInput(name, layout != nullptr ? "rb" : "r", reason);
  if (f == nullptr || layout == nullptr) return f;
  std::fclose(f);
  const std::string text = archiveConfiguration(name, *layout);
  FILE* made = std::tmpfile();
  if (made == nullptr) {
    if (reason != nullptr) *reason = "no temporary file for the configuration made from it";
    return nullptr;
  }
  std::fputs(text.c_str(), made);
  std::rewind(made);
  std::fprintf(err, "CONFIG MADE FROM %s (save the lines below as a .txt file to edit them):\n",
               shownText(name).c_str());
  for (size_t at = 0; at < text.size();) {
    const size_t stop = text.find('\n', at);
    const std::string line = text.substr(at, stop - at);
    std::fprintf(err, "%s\n", shownText(line.c_str()).c_str());
    at = stop == std::string::npos ? text.size() : stop + 1;
  }
  return made;
}

FILE* Session::openConfiguration(char* configName, FILE* in, FILE* err) {
  // The name shown in "Cannot open": the last name tried, also one that was
  // too long to try.
  char tried[256] = {};
  boundedCopy(tried, static_cast<int>(sizeof tried), configName);
  // Why the last name tried did not open (none when it was not tried).
  const char* reason = nullptr;
  FILE* cfg = configName[0] != '\0' ? openConfigOrArchive(configName, &reason, err) : nullptr;
  while (cfg == nullptr) {
    std::fprintf(err, "Cannot open %s\n", shownText(tried).c_str());
    if (reason != nullptr) reportInputProblem(err, tried, reason);
    reason = nullptr;
    std::fprintf(err, "Try again or Enter q to exit \n");
    char word[256] = {};
    bool cut = false;
    if (!readConfigWord(in, word, static_cast<int>(sizeof word), &cut)) {
      // Nothing more will be typed: asking again would never end.
      std::fprintf(err, "NO CONFIGURATION FILE\n");
      std::exit(1);
    }
    if (word[0] == 'q') std::exit(1);
    if (cut || !fixConfigName(word, false, configName, kStartNameSize)) {
      // The name (with ".txt") does not fit the name buffer: it cannot be opened.
      std::snprintf(tried, sizeof tried,
                    std::strstr(word, "txt") || isArchiveName(word) ? "%s" : "%s.txt", word);
      std::fprintf(err, "NAME TOO LONG (at most %d characters) %s\n", startNameLimit(word),
                   shownText(tried).c_str());
      continue;
    }
    boundedCopy(tried, static_cast<int>(sizeof tried), configName);
    cfg = openConfigOrArchive(configName, &reason, err);
  }
  return cfg;
}

void Session::loadDataSet(const ConfigResult& config) {
  if (!tryLoadDataSet(config)) std::exit(1);
}

void Session::applyRecordFrame(int recordFrame) {
  if (recordFrame == RECORD_FRAME_UNSET) return;
  // Only a raw record has sensor axes to take as the animal's.
  // (A record of depth alone has no axes either, but is a raw record: the mark changes nothing.)
  if (data.track == nullptr || (data.sensors.accelUnit == nullptr && !data.sensors.depthOnly())) {
    std::fprintf(stderr, "FRAME ignored: the data set is not a raw record\n");
    return;
  }
  data.sensors.animalFrameRecord = recordFrame == RECORD_FRAME_ANIMAL;
}

namespace {

// Loads the raw record the configuration names (file number, layout) into a
// new track 1 of wp: the layout's reader, the rate, tag-on and declination
// an archive states applied to the settings, then the first track
// state. Returns what an archive stated besides its sensors.
ArchiveStatements loadRawRecord(Session& wp, int fileNumber, int layout, int magCalibration) {
  DataSet& data = wp.data;
  RecordSettings& record = wp.settings->record;
  data.track = new Track(&record, &wp.settings->track, 0);
  std::fprintf(stderr, "RAW  name %s\n", shownText(data.dataFileName).c_str());
  RawRecord rec = readRawRecord(rawReadRequest(data.dataFileName, fileNumber, record), layout);
  if (rec.count <= 0) {
    // A refused record: its reader said why; nothing is worked out from it.
    data.nSamples = 0;
    return ArchiveStatements{};
  }
  applyArchiveStatements(rec.statements, record);
  // The magnetometer checked (and fitted, when asked) before the
  // reconstruction uses it; a record without one says what it gives.
  prepareMagnetometer(rec, magCalibration, data.dataFileName);
  // Without a declination the headings are magnetic: said once, with the key
  // (a record without a magnetometer has no headings).
  if (!record.declinationGiven && !rec.statements.declinationFromFile && rec.hasMagnetometer &&
      rec.hasAccelerometer)
    // One literal, so that the guide's console table finds the line in the sources.
    // clang-format off
    std::fputs("DECLINATION : none given; headings are magnetic (the key declination, in degrees east, makes them true)\n", stderr);
    // clang-format on
  data.nSamples = startRawTrack(*data.track, data.sensors, wp.calibration, rec, data.dataFileName);
  return std::move(rec.statements);
}

}  // namespace

bool Session::tryLoadDataSet(const ConfigResult& config) {
  std::fprintf(stderr, "NAME LOAD %s\n", shownText(settings->requests.trackName).c_str());
  if (config.loaderChoice == LOADER_NONE) {
    std::fprintf(stderr, "NO DATA SET IN CONFIGURATION\n");
    return false;
  }

  switch (config.loaderChoice) {
    case LOADER_WTK:
      loadWtkData(data.dataFileName);
      // The body axes need samples; an empty data set ends the start-up below.
      if (data.nSamples > 0) WFrameFromEuler();
      break;

    case LOADER_FRAME:
      data.track = new Track(&settings->record, &settings->track, 0);
      // A frame track has no raw references and no tag calibration.
      data.sensors.clear();
      calibration.startRecord();
      loadFrameData(data.dataFileName, data.track, data.nSamples);
      std::fprintf(stderr, "Frame to be Loaded %d\n", data.vecFileCount);
      if (config.hasFixFile) {
        georef.fixes()->Load(config.fixFileName, data.nSamples > 0 ? data.nSamples : -1);
        settings->contents.fixesLoaded = true;
      }
      if (data.vecFileCount >= 2) {
        data.track2 = new Track(&settings->record, &settings->track, 1);
        loadFrameData(data.dataFileName2, data.track2, data.nSamples2);
        if (data.nSamples2 <= 0) {
          // A second tag without samples would be drawn and stepped as if it
          // had them: run with the first tag alone.
          std::fprintf(stderr, "NO SAMPLES LOADED FROM %s, ONE TAG ONLY\n",
                       shownText(data.dataFileName2).c_str());
          data.nSamples2 = 0;
          data.vecFileCount = 1;
          delete data.track2;
          data.track2 = nullptr;
        }
      }
      break;

    case LOADER_RAW: {
      const ArchiveStatements said =
          loadRawRecord(*this, 0, config.rawFormat, config.magCalibration);
      // Fixes and "Raw Loaded" only for a record that was loaded.
      if (data.nSamples <= 0) break;
      useArchiveStatements(config, said);
      if (config.hasFixFile) {
        georef.fixes()->Load(config.fixFileName, data.nSamples > 0 ? data.nSamples : -1);
        settings->contents.fixesLoaded = true;
      } else if (!said.fixHours.empty()) {
        georef.fixes()->loadPositions(
            said.fixSource.c_str(), said.fixHours.data(), said.fixLat.data(), said.fixLon.data(),
            static_cast<int>(said.fixHours.size()), data.nSamples > 0 ? data.nSamples : -1);
        settings->contents.fixesLoaded = true;
      }
      std::fprintf(stderr, "Raw Loaded \n");
      break;
    }

    case LOADER_ACOU:
      loadRawRecord(*this, config.fileNumber, config.rawFormat, config.magCalibration);
      if (data.nSamples <= 0) break;
      std::fprintf(stderr, "Raw Loaded \n");
      // Fixes only for a record that was loaded; "Fix Loaded" only when
      // fixes were read.
      if (config.hasFixFile && data.nSamples > 0) {
        georef.fixes()->Load(config.fixFileName, data.nSamples);
        settings->contents.fixesLoaded = true;
        if (georef.fixes()->fixCount > 0) std::fprintf(stderr, "Fix Loaded \n");
      }
      break;

    default:
      break;
  }
  if (data.nSamples > 0) applyRecordFrame(config.recordFrame);

  if (data.nSamples <= 0 || data.track == nullptr) {
    std::fprintf(stderr, "NO SAMPLES LOADED FROM %s\n", shownText(data.dataFileName).c_str());
    return false;
  }
  if (data.nSamples < kMinStartupSamples) {
    std::fprintf(stderr, "TOO FEW SAMPLES %d\n", data.nSamples);
    return false;
  }
  // Seconds per track sample are set by the loader itself (raw records: the
  // decimation interval; frame tracks: the file's interval; wtk: 1 / the
  // rate). They are not worked out again from the rate here: 1 / (1 / t)
  // need not give t back in float.
  return true;
}

void Session::useArchiveStatements(const ConfigResult& config, const ArchiveStatements& said) {
  // The tag-on an archive gave is the run's, as if tagon_hms had said it (a
  // reload configuration writes it).
  if (said.tagOn >= 0) {
    data.tagOnH = said.tagOn / 3600;
    data.tagOnM = (said.tagOn / 60) % 60;
    data.tagOnS = said.tagOn % 60;
    setTagOn(data.tagOnH, data.tagOnM, data.tagOnS);
  }
  if (config.hasFixFile && !said.fixHours.empty())
    std::fprintf(stderr, "FIXES FROM fix_file %s, not the %zu positions of %s\n",
                 shownText(config.fixFileName).c_str(), said.fixHours.size(),
                 said.fixSource.c_str());
}

void Session::buildStartupObjects(const ConfigResult& config) {
  // Undo buffers of the georeferencing (the wtk reader makes its own).
  if (config.loaderChoice != LOADER_WTK) allocTrackMem(data.nSamples);

  // The body model: the working folder's file of the animal's name (a
  // researcher's own model), else the one that comes with the program, named
  // on the console. A model that cannot be used stays empty (no animal is
  // drawn); it is named once: the reader itself names a binary file. When
  // neither place has the file, the working folder's name and reason are
  // given.
  animalModel = new DXF();
  const char* modelName = bodyModelFile(settings->record.animal);
  const std::string found = findDataFile(modelName, "models");
  const std::string modelFile = found.empty() ? modelName : found;
  if (modelFile != modelName)
    std::fprintf(stderr, "BODY MODEL %s\n", shownText(modelFile.c_str()).c_str());
  const char* reason = nullptr;
  if (animalModel->readFrom(modelFile.c_str(), &reason) != 0) {
    if (reason != nullptr)
      std::fprintf(stderr, "BODY MODEL %s cannot be opened: %s; no animal is drawn\n",
                   shownText(modelFile.c_str()).c_str(), reason);
  } else if (animalModel->layerEntityCount() == 0) {
    std::fprintf(stderr, "BODY MODEL %s holds nothing to draw; no animal is drawn\n",
                 shownText(modelFile.c_str()).c_str());
  }

  if (settings->track.speedFromSoundFile) loadSoundSpeeds(*data.track, config.spdFileName);

  // Start-up depth histogram over samples 10 ... nSamples - 10.
  tables.setDepthHisto(new Histo(10, data.nSamples - 10));
  {
    SafeFile hist("DepthHist.csv");
    tables.depthHisto()->depthHisto(data.track->z, 10, data.nSamples - 10, 5.0f, 500.0f,
                                    hist.stream());
    hist.commit();
  }

  // The strip charts and the time slider are overlay widgets: the display
  // library makes them (makeDisplayObjects) once this constructor has returned.

  findDives();
  if (settings->track.dataState == DATA_TRACK) writeDiveList();

  if (settings->sound.hasSound && sound.spectrogram() != nullptr && data.track->acou != nullptr)
    data.track->acou->timeStep = sound.spectrogram()->timeStep;

  section.sideRollCount = 0;
  section.sideRollPending = false;

  speedModel.startFor(settings->record.animal);

  openSampleFile(true);
}
