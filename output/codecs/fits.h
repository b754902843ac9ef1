// Reading FITS files: the record of the open file and the internal
// routines behind fitsopn, fitscls, fitsval, fitsflt, fitstyp, fitsstr,
// fitsimg and fitshdu.
//
// A FITS file is a sequence of header-and-data units (HDUs). A header is a
// run of 80-character cards ending with the card "END", padded to whole
// blocks of 2880 bytes; the data follow, padded the same way. One file is
// open per thread (PlotState::image_fits_file); keyword lookups and data
// reads refer to its current HDU. The reader treats every length in the
// file as hostile: sizes are worked out with checked arithmetic, and a
// damaged or truncated file gives a negative status, never a read outside
// what the file holds.
#ifndef VEXLAR_OUTPUT_FITS_H
#define VEXLAR_OUTPUT_FITS_H

#include <cstdint>
#include <cstdio>

struct PlotState;

struct FitsFile {
    FILE *file;
    int32_t hdu;            // current HDU, from 1
    int64_t hdu_start;      // byte offset of its header (files may exceed 2 GiB)
    int32_t hdu_kind;       // 0 primary or unknown, 1 IMAGE, 2 TABLE, 3 BINTABLE
    int32_t bitpix;         // -1 when missing
    int32_t naxis;          // -1 when missing
    int32_t *axes;          // naxis entries, -1 where missing
    int32_t header_length;  // bytes of the header with its padding
    int64_t pcount;         // PCOUNT (0 when missing): parameters or heap bytes
    int64_t gcount;         // GCOUNT (1 when missing): groups
    int32_t groups;         // 1 for random groups (GROUPS = T with NAXIS1 = 0)
};

// The value types of qqFitsType.
enum FitsValueType {
    FITS_INTEGER = 0,
    FITS_REAL = 1,
    FITS_EMPTY_STRING = 2,
    FITS_STRING = 3,
    FITS_TRUE = 4,
    FITS_FALSE = 5,
    FITS_COMPLEX_INTEGER = 6,
    FITS_COMPLEX_REAL = 7,
    FITS_NO_VALUE = 8,
    FITS_BAD_VALUE = 9,  // a string without its closing quote, or no "= "
};

// The kinds of qqfits3.
enum FitsLookup { FITS_AS_INTEGER = 1, FITS_AS_REAL = 2, FITS_AS_TYPE = 3 };

// The type of the value text of a card (the n characters after "= ").
int qqFitsType(const char *text, int n);

// Open the file and read its primary header; the record is attached to s
// (also after a header error, so that qqfits2 can close it). Returns 0,
// -1 open error, -2 no memory, -3 BITPIX missing, -4 NAXIS missing, -5 a
// NAXISn of 1..NAXIS missing. A file that is open already is closed first.
int qqfits1(PlotState *s, const char *name);
// Close the file and free the record; -1 when none is open, else 0.
int qqfits2(PlotState *s);
// Look the keyword up in the current header: kind 1 its integer value
// (logical T 1, F 0), 2 its real value, 3 its type code. Returns 0, -1 not
// defined, -2 of another type, -3 no file.
int qqfits3(PlotState *s, const char *keyword, int kind, int *ivalue, double *xvalue);
// Copy the data of the current HDU, as stored, into buffer: size 0 returns
// the number of data bytes; else the bytes copied, -1 buffer too small (or
// data too large for an int), -2 read error, unusable header or (also for
// size 0) a file that ends before the data, -3 no file.
int qqfits4(PlotState *s, uint8_t *buffer, int size);
// The string value of the keyword into buffer (size bytes with the NUL;
// the buffer is emptied first). Returns 0, -1 not defined, -2 not a
// string, -3 no file, -4 cut to fit.
int qqfits5(PlotState *s, const char *keyword, char *buffer, int size);
// Make HDU n current. Returns its kind 0..3, or -1 no such HDU (the current
// HDU stays), -2 no memory, -3 BITPIX missing, -4 NAXIS missing, -5 a
// NAXISn missing, -6 no file.
int qqfits6(PlotState *s, int n);

#endif
