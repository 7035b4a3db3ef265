#include <cstdio>
#include <cstdlib>

#if defined(TAVRIX_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>
#endif

#include "AppState.h"
#include "Scene.h"
#include "Session.h"
#include "appMain.h"
#include "appRules.h"
#include "playSound.h"
#include "windowGone.h"

namespace {

// Ends the run's open files: the sample file as "Save File" ends it (its END
// line, the close checked) and an open sound-procedure log, closed and
// checked.
void endRunFiles() {
  Session* session = app.session;
  if (session == nullptr) return;
  session->closeSampleFile();
  session->closeCalibFile();
}

}  // namespace

void appInit(int* argc, char** argv, char* configName) {
  resetAppState();
  // Model first: the name, then the whole configuration and data set.
  promptConfigName(stdin, stderr, configName);
  // The sound view of the configuration plays through the audio output.
  installAudioOutput();
  app.session = new Session(configName, app.settings);
  // "Quit" and closing the main window end the process through exit(), which
  // ends the open files.
  std::atexit(endRunFiles);
  // The overlay widgets (time slider, strip charts, vessel track) belong to the
  // scene, so they are made here, right after the model's start-up.
  app.scene->makeDisplayObjects(*app.session);
  // Windows second.
  initWindowSystem(argc, argv);
  openMainWindow();
  // A window destroyed from outside ends the files too, and the run with 0.
  endWhenWindowDestroyed(endRunFiles);
#if defined(TAVRIX_LEAK_CHECK)
  // Sanitizer builds: the leak check runs first when the process ends, while
  // the windowing and GL libraries are still loaded. Their own exit handlers,
  // set up by the lines above, unload the GL driver, whose memory would then
  // show as leaked from an unknown module.
  std::atexit([] { __lsan_do_leak_check(); });
#endif
}
