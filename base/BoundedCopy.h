// Copying text into a fixed-size buffer without ever writing past it.
#pragma once

// Copies src into dst of size dstSize, never writing past it; the result is
// always terminated. Returns true when src fitted whole.
bool boundedCopy(char* dst, int dstSize, const char* src);
