/*
 * Frees what a DataSet owns.
 */
#include "DataSet.h"

DataSet::~DataSet() {
  // track2 may be the same object as track; deleting it only when it is distinct frees that object
  // once.
  if (track2 != track) delete track2;
  delete track;
  delete[] wtkTimes;
}
