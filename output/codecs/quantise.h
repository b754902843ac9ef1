// Colour quantisation: at most 256 palette colours for a true-colour picture.
#ifndef VEXLAR_OUTPUT_QUANTISE_H
#define VEXLAR_OUTPUT_QUANTISE_H

#include <cstdint>

// Reduce height rows of width R, G, B triples to at most 256 colours with an
// octree: index receives one palette index per pixel in the same order, and
// red, green and blue (256 entries each) the palette, entries past the
// colour count set to 0. Returns the colour count (0 for an empty picture).
// A picture of at most 256 distinct colours keeps every colour exactly.
int32_t qqquant(const uint8_t *rgb, int32_t width, int32_t height, uint8_t *index, uint8_t *red, uint8_t *green,
                uint8_t *blue);

#endif
