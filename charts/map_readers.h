// Readers of the three map file formats: the own block format, GSHHS-format
// records and the MAPG text of points. They only parse: every count and
// length in a file is checked against what is left of it, so that a damaged
// file ends the reading with a status instead of a read out of bounds or a
// huge allocation. Drawing the points is the caller's.
#ifndef VEXLAR_CHARTS_MAP_READERS_H
#define VEXLAR_CHARTS_MAP_READERS_H

#include <cstdint>
#include <cstdio>

// Read count little-endian 32-bit values into buf: 1 when the read reached
// the end of the file before count values were read whole (the values of
// buf are then unspecified), else 0.
int qqgmap(int32_t *buf, int count, FILE *f);

// Streams a file of the own format block by block: the start of each
// polygon (with its id: the unpaired value before the separator / 1000,
// rounded) and its points in degrees, until -9000, the end of the file or
// a last block that is not whole. -1000 is skipped wherever it stands;
// points before the first separator belong to no polygon and are dropped.
class OwnReader {
public:
    enum Item { kEnd, kStart, kPoint };
    explicit OwnReader(FILE *f) : f_(f) {}
    Item next(int *id, double *lon, double *lat);

private:
    static constexpr int kBlock = 20;
    FILE *f_;
    int32_t block_[kBlock] = {};
    int pos_ = kBlock;
    int32_t pending_ = 0;
    bool has_pending_ = false, started_ = false, done_ = false;
};

// The fields of a GSHHS-format record header that the map routines use.
struct GshhsHeader {
    int32_t id;
    int32_t n;        // points of the record
    int level;        // 1 land, 2 lake, 3 island in a lake, 4 pond
    int version;
    int32_t north;    // micro-degrees
};

// Streams GSHHS-format records (big-endian, micro-degrees): a header, then
// its points or a skip over them.
class GshhsReader {
public:
    enum Status { kOk, kEnd, kError };
    // f is read from its current position to its end.
    explicit GshhsReader(FILE *f);
    // The next header and the skip of its version's extra fields: kEnd when
    // no whole header is left, kError when its point count is negative or
    // larger than the rest of the file (or the file cannot be measured).
    Status header(GshhsHeader *h);
    // The next point of the record, longitudes above 180 reduced by 360:
    // kError when it cannot be read whole.
    Status point(double *lon, double *lat);
    // Skip the points of the record that header gave.
    Status skip();

private:
    FILE *f_;
    long size_ = -1;
    int32_t n_ = 0;
};

// Streams a MAPG text file: lines of at most 131 characters (the rest of a
// longer line is skipped), CR before LF ignored. A line starting with "#",
// and a blank one, breaks the line of points; any other line is a point:
// longitude and latitude separated by the first blank after the leading
// blanks or else by the first tab, each read as atof reads it (0 when it
// does not parse); without a separator the point is (0, 0).
class MapgReader {
public:
    enum Item { kEnd, kBreak, kPoint };
    static constexpr int kLineMax = 131;
    explicit MapgReader(FILE *f) : f_(f) {}
    Item next(double *lon, double *lat);

private:
    bool read_line();
    FILE *f_;
    char line_[kLineMax + 1] = {};
};

#endif
