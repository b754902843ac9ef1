// Colours: colour values, the colour table and its nine built-in tables,
// the nearest-index search and the conversions between colour forms.
//
// A colour value is either an index of the 256-entry colour table (devices
// take it modulo 256) or an explicit colour 0x01BBGGRR (top byte 1, red in
// the low byte). Table entries are packed the other way round, 0x00RRGGBB.
#ifndef VEXLAR_KERNEL_COLOURS_H
#define VEXLAR_KERNEL_COLOURS_H

#include <array>
#include <cstdint>

struct PlotState;

// Built-in tables in the order of colour_table_id and of setvlt's keywords
// "SMAL+RAIN+SPEC+GREY+RRAI+RSPE+RGRE+VGA +TEMP".
enum ColourTableId : int32_t {
    TABLE_SMAL = 0,
    TABLE_RAIN = 1,
    TABLE_SPEC = 2,
    TABLE_GREY = 3,
    TABLE_RRAI = 4,
    TABLE_RSPE = 5,
    TABLE_RGRE = 6,
    TABLE_VGA = 7,
    TABLE_TEMP = 8,
};

// Positions of the named colours in colour_named (and of color's first
// nine keywords).
enum NamedColour : int {
    NAMED_WHIT = 0,
    NAMED_RED = 1,
    NAMED_GREE = 2,
    NAMED_YELL = 3,
    NAMED_BLUE = 4,
    NAMED_ORAN = 5,
    NAMED_CYAN = 6,
    NAMED_MAGE = 7,
    NAMED_BLAC = 8,
};

// ---- Colour values -----------------------------------------------------

// True for an explicit colour (top byte 1).
constexpr bool is_explicit_colour(int32_t value) { return (static_cast<uint32_t>(value) >> 24) == 1u; }
// The explicit colour of r, g, b (0..255 each).
constexpr int32_t explicit_colour(int r, int g, int b) { return 0x01000000 | (b << 16) | (g << 8) | r; }
// A table entry 0x00RRGGBB.
constexpr int32_t table_entry(int r, int g, int b) { return (r << 16) | (g << 8) | b; }
// A fraction 0..1 as a component 0..255: the integer part of x * 255 + 0.5.
int vx_colour_component(double x);

// The red, green and blue fractions 0..1 of a colour value: an explicit
// colour's own components, else those of table entry (value modulo 256).
void qqgrgb(PlotState *s, int32_t colour, double *r, double *g, double *b);
// The nearest table index to r, g, b (0..255 each): the sum of the absolute
// differences decides, entries scanned upwards and the lowest index kept on
// ties; 9 candidates for SMAL, 16 for VGA, 256 otherwise. Stops at the first
// exact match.
int qqgidx(PlotState *s, int r, int g, int b);

// ---- Tables --------------------------------------------------------------

// Load table id (a ColourTableId) for the current device and make the
// foreground current. The reset of every plot calls it with RAIN, or RGRE
// on POST.
void vx_load_colour_table(PlotState *s, int id);

// The constant data of the built-in tables (colour_tables.cpp).
// Named colours of the colour tables (explicit colours, WHIT..BLAC).
extern const std::array<int32_t, 9> vx_named_colours;
// Named colours of the grey tables (explicit grey levels).
extern const std::array<int32_t, 9> vx_named_greys;
// The 256 entries of RAIN and of SPEC, the 16 of VGA and the 9 of SMAL.
extern const std::array<int32_t, 256> vx_table_rain;
extern const std::array<int32_t, 256> vx_table_spec;
extern const std::array<int32_t, 16> vx_table_vga;
extern const std::array<int32_t, 9> vx_table_small;
// Entry i of TEMP (black through red and yellow to white).
int32_t vx_temp_entry(int i);

// ---- Conversions -----------------------------------------------------------

// The hexcone model: h in degrees 0..360, s and v 0..1. No validation.
void vx_hsv_to_rgb(double h, double s, double v, double *r, double *g, double *b);
// h in (0, 360] (pure red gives 360; 0 when s is 0), s and v 0..1.
void vx_rgb_to_hsv(double r, double g, double b, double *h, double *s, double *v);

#endif
