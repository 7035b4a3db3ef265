// Series and coordinate helpers of the analysis.
#pragma once

// Means of the groups of k records of source (recordCount records) into
// destination[0 ... recordCount / k - 1], single precision; a group whose
// second record lies more than 20 from the mean (a wrap of an angle) takes
// that record as it is. Nothing for k <= 0 or a missing array.
void smoothGroups(int k, const float* source, float* destination, int recordCount);

// Central difference per unit of rate of series over count samples, into a
// new array of count values (the caller frees it with delete[]); the ends
// stay 0 and a step above 20 in magnitude is written as 0. A missing series
// gives all zeros.
float* differentiateSeries(const float* series, int count, float rate);

// Longitude a, latitude b (degrees) as metres north (first) and east
// (second) on a sphere of 6378 km.
void projectionSphere(double a, double b, double& first, double& second);

// Longitude a, latitude b (degrees) in units of 1/60000 degree of latitude
// around 42 N, 71 W: east (first) and north (second).
void lonLatToLocal(double a, double b, double& first, double& second);
