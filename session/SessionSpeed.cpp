// Fitting of the swimming-speed model of track 1 to the position fixes, for
// the animal of the shared record (SpeedModelFit::fit).

#include "SessionSettings.h"
#include "Session.h"

void Session::Optimize() {
  if (data.track == nullptr || gui == nullptr) return;
  speedModel.fit(data.track, data.nSamples, gui->record.animal, georef);
}
