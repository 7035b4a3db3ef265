// The envelope of a per-sample series drawn across a fixed number of pixel
// columns: each column shows the smallest and the largest value of the
// samples it covers, so that a record of any length is read whole (a short
// spike stays visible as a column's maximum; no sample is skipped).
#pragma once

// Column c of `columns` covers samples floor(c n / columns) ... floor((c + 1)
// n / columns) - 1, and at least the first of them (so with fewer samples
// than columns a sample spans several columns). low[c] and high[c] (columns
// values each) get the smallest and largest finite value there; a column
// with none gets NaN in both. Nothing for columns <= 0; every column NaN for
// n <= 0 or a null series.
void envelopePerColumn(const float* series, int n, int columns, float* low, float* high);

// The column (0 ... columns - 1) a sample lies in, as envelopePerColumn
// splits n samples; -1 outside 0 ... n - 1.
int columnOfSample(int sample, int n, int columns);
