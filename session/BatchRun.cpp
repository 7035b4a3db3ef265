/*
 * Runs one configuration from start to end without a window and turns each place where it can stop
 * into a BatchStatus with one "BATCH FAILED" line. Control passes in order through opening the
 * configuration or archive, Session::readConfiguration, tryLoadDataSet, buildStartupObjects and
 * startJournal. It then ends on one of two paths: a depth-only record writes just the dive tables,
 * while any other record saves the frame track, the dive tables and, when georeferenced, the
 * positions export. buildStartupObjects opens the sample file, and every return after it closes
 * that file.
 */
#include "BatchRun.h"

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "RawLayouts.h"
#include "Fixes.h"
#include "InputFile.h"
#include "NumberText.h"
#include "SafeFile.h"
#include "Session.h"
#include "SessionSettings.h"
#include "Track.h"

namespace {

using Clock = std::chrono::steady_clock;

// Measured on steady_clock, so the progress seconds cannot jump when the wall clock is reset.
double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The input folder of one run, put back to the current folder at its end.
struct InputFolderOfRun {
  // folderOfRun is a local object, so this destructor runs on every return of runBatch. The folder
  // set for this configuration therefore never outlasts the run.
  ~InputFolderOfRun() { setInputFolder(std::string()); }
};

// Prints the failure line and hands back its status, so that each exit path is a single return
// statement.
int failed(FILE* err, const std::string& name, int status, const char* reason) {
  std::fprintf(err, "BATCH FAILED : %s : %s\n", name.c_str(), reason);
  return status;
}

// What a run that ends well has written.
std::string writtenFiles(const char* track, const std::vector<std::string>& exports,
                         bool georeferenced) {
  // For track "d1" with no exports and no fixes, the list is "d1.vec wd1.txt d1_session.txt
  // DepthHist.csv allDives.txt AllDivesStats.csv DivePhases.csv".
  std::string t = track;
  std::string files = t + ".vec w" + t + ".txt " + t + "_session.txt";
  for (const std::string& e : exports) files += " " + e;
  files += " DepthHist.csv allDives.txt AllDivesStats.csv DivePhases.csv";
  if (georeferenced) files += " geoTimeLatLon.csv";
  return files;
}

}  // namespace

int runBatch(const char* configName, FILE* err) {
  const Clock::time_point start = Clock::now();
  const std::string shown = shownText(configName);
  // The counter is taken before anything is written, so that only the write failures of this run
  // are counted at the end.
  const long failuresBefore = writeFailuresReported();

  const char* reason = nullptr;
  FILE* cfg = openConfigOrArchive(configName, &reason, err);
  if (cfg == nullptr) {
    // Gives "cannot open it: <reason>" when the opener names a reason, and just "cannot open it"
    // when it does not.
    std::string why = std::string("cannot open it") + (reason != nullptr ? ": " : "") +
                      (reason != nullptr ? reason : "");
    return failed(err, shown, BATCH_BAD_CONFIG, why.c_str());
  }
  std::fprintf(err, "BATCH %s : reading the configuration\n", shown.c_str());
  // The files a configuration names are taken from its own folder, so that
  // it runs the same from any output folder; an archive's name given
  // directly names the archive as given.
  const InputFolderOfRun folderOfRun;
  // For "cfg/run.txt" the folder is "cfg". For "/run.txt" the slash is the first character, so the
  // length 1 keeps "/" instead of an empty name. A name without a slash leaves the current folder
  // in place.
  const char* slash = std::strrchr(configName, '/');
  if (slash != nullptr && archiveLayoutOfName(configName) == nullptr)
    setInputFolder(std::string(configName, slash == configName ? 1 : slash - configName));

  SessionSettings settings;
  Session session(&settings);
  const ConfigResult config = session.readConfiguration(cfg, configName, err);
  std::fclose(cfg);
  // The file is already closed here, so stopping on problems leaks nothing; nothing has been
  // loaded yet.
  if (config.problems > 0) {
    const std::string why = std::to_string(config.problems) +
                            (config.problems == 1 ? " problem" : " problems") +
                            " in the configuration (named above); nothing was loaded";
    return failed(err, shown, BATCH_BAD_CONFIG, why.c_str());
  }

  std::fprintf(err, "BATCH %s : loading the record (%.1f s)\n", shown.c_str(), secondsSince(start));
  // tryLoadDataSet reports a refused record and returns, where loadDataSet would end the program;
  // that lets the run return BATCH_NO_RECORD.
  if (!session.tryLoadDataSet(config))
    return failed(err, shown, BATCH_NO_RECORD, "the record was not loaded (see above)");
  session.buildStartupObjects(config);
  std::fprintf(err, "BATCH %s : %d samples loaded, %d steps to replay (%.1f s)\n", shown.c_str(),
               session.data.nSamples, static_cast<int>(config.steps.size()), secondsSince(start));
  // A positive count means some steps were refused. Nothing is saved, but the sample file that
  // buildStartupObjects opened is still closed.
  const int refused = session.startJournal(config);
  if (refused > 0) {
    session.closeSampleFile();
    const std::string why = std::to_string(refused) + (refused == 1 ? " step" : " steps") +
                            " could not be done (named above); nothing was saved";
    return failed(err, shown, BATCH_STEP_REFUSED, why.c_str());
  }

  // A record without a magnetometer has no track to save: its dive tables.
  if (session.data.sensors.depthOnly()) {
    std::fprintf(err, "BATCH %s : no magnetometer: the dive tables only, no track\n",
                 shown.c_str());
    session.writeDiveTables();
    session.closeSampleFile();
    const long failures = writeFailuresReported() - failuresBefore;
    if (failures > 0) {
      const std::string why = std::to_string(failures) + " file(s) could not be written (named above)";
      return failed(err, shown, BATCH_WRITE_FAILED, why.c_str());
    }
    std::fprintf(err, "BATCH DONE : %s : %s written in %.1f s\n", shown.c_str(),
                 "DepthHist.csv allDives.txt AllDivesStats.csv DivePhases.csv", secondsSince(start));
    return BATCH_OK;
  }

  // "Save Track", as the panel asks for it.
  const bool raw = session.data.sensors.hasAxisReferences();
  // A raw record with axis references must be calibrated before its track can be saved, so the run
  // stops with BATCH_STEP_REFUSED instead.
  if (raw && !session.calibration.calibrated()) {
    session.closeSampleFile();
    return failed(err, shown, BATCH_STEP_REFUSED,
                  "the record is not calibrated; add the key calibrate <set> <rec> (samples or "
                  "hh:mm:ss) to its configuration");
  }
  std::fprintf(err, "BATCH %s : saving the track (%.1f s)\n", shown.c_str(), secondsSince(start));
  settings.requests.interactionMode = MODE_SAVE_TRACK;
  settings.track.dataState = DATA_TRACK;
  const bool saved = session.writeFrameTrack();

  // The tables of the final track: what the saved track's reload would write.
  session.writeDiveTables();
  const Fixes* fixes = session.georef.fixes();
  // setStartValues sets georefShiftPending to true. The positions export is written only once
  // fixes exist and that flag has been cleared.
  const bool georeferenced = fixes != nullptr && fixes->fixCount > 0 &&
                             !settings.track.georefShiftPending;
  if (georeferenced) session.printGeoLatLon(5.0f);  // as key g: one row every 5 samples
  session.closeSampleFile();

  const long failures = writeFailuresReported() - failuresBefore;
  // A save that fails with no counted write failure still reports a count of 1. For example, saved
  // false and failures 0 gives "1 file(s) could not be written".
  if (!saved || failures > 0) {
    const std::string why = std::to_string(failures > 0 ? failures : 1) +
                            " file(s) could not be written (named above)";
    return failed(err, shown, BATCH_WRITE_FAILED, why.c_str());
  }
  std::fprintf(err, "BATCH DONE : %s : %s written in %.1f s\n", shown.c_str(),
               writtenFiles(settings.requests.trackName, session.exports, georeferenced).c_str(),
               secondsSince(start));
  return BATCH_OK;
}
