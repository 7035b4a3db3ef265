// The files that come with the program (the body models), found in its data
// folder when the working folder has none of that name.
#pragma once

#include <string>
#include <vector>

// The program's data folders, in the order they are looked in: the folder
// the environment variable TAVRIX3D_DATA names, when it is set and not
// empty, alone; else <folder of the program>/share/tavrix3d (the build tree)
// and <folder of the program>/../share/tavrix3d (an installed program, in
// bin/ beside share/). Empty when neither can be told.
std::vector<std::string> dataFolders();

// Where `name` opens for reading: name itself when it opens (the working
// folder, or the input folder: see InputFile.h), else <data folder>/sub/name
// for the first data folder it opens in; "" when none opens.
std::string findDataFile(const char* name, const char* sub);
