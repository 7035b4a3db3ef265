// Numbered sample files of whalePath: the one open file is the global ffp,
// named from the output prefix, a running number and ".txt", ended by "END".
//
// This first version opens no file: ffp stays null, and the key-point,
// section and dive-class writers that use it come with the sample files.
#include "whalePath.h"

// Will close the open sample file (if any) and open the next numbered one;
// restart starts the numbering again under the current output prefix.
void whalePath::openSampleFile(bool /*restart*/) {}

// Will end the open sample file with "END" and close it.
void whalePath::closeSampleFile() {}

// Will write one clock-time cell for seconds since tag-on when write is set.
void whalePath::printTime(FILE* /*file*/, int /*seconds*/, bool /*write*/) {}
