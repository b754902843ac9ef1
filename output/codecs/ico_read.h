// The icon file reader: the directory of an ICO file and its pictures,
// each a PNG or a BMP without file header (its rows followed by the
// one-bit mask of transparent pixels), as window icons.
#ifndef VEXLAR_OUTPUT_ICO_READ_H
#define VEXLAR_OUTPUT_ICO_READ_H

#include <cstddef>
#include <cstdint>

#include "output/codecs/image_codec.h"
#include "platform/window_system.h"

// Entries the reader takes from one file, and the largest side of an
// entry (the directory cannot name more).
constexpr int ICO_MAX_ENTRIES = 64;
constexpr int ICO_MAX_SIDE = 256;

// Decode every entry of the icon held in data. On CODEC_OK *icons is a new
// array of *count icons (each 0xAARRGGBB, rows top first; free with
// vx_ico_free). CODEC_MALFORMED for anything that is not a whole, sound
// icon: a bad directory, an entry outside the file, more than
// ICO_MAX_ENTRIES entries or none, a side above ICO_MAX_SIDE, a picture
// the entry does not hold, a compressed or unknown BMP kind; CODEC_NO_MEMORY
// when memory runs out. Nothing is returned unless every entry decodes.
int vx_ico_read(const uint8_t *data, std::size_t size, VxIcon **icons, int *count);
// The same for a file: CODEC_FILE_ERROR when it cannot be opened or read.
int vx_ico_read_file(const char *path, VxIcon **icons, int *count);
void vx_ico_free(VxIcon *icons, int count);
// The index of the entry nearest side x side pixels (the smallest sum of
// the differences of both sides; the first of equals); -1 for no entries.
int vx_ico_nearest(const VxIcon *icons, int count, int side);

#endif
