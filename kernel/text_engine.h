// The text engine: one road that lays out every text of the library, draws
// it, or with drawing switched off (text_measure_only) measures it, so that
// measured and drawn lengths always agree.
//
// Positions are plot coordinates (origin at the upper left, y downwards).
// A text given at (x, y) has its upper left corner there; its base line
// starts h - 1 below (h = text_height) and runs along the text angle a:
// the pen advances along (cos a, -sin a). The position 999, 999 continues
// at the pen where the previous text ended.
//
// Characters are drawn by the font kind (font_kind): vector fonts through
// the font engine (vector_fonts.h) into the line pipeline; the other kinds
// and the formula notation, mixed alphabets, frames and blanking through
// the interfaces of text_features.h.
#ifndef VEXLAR_KERNEL_TEXT_ENGINE_H
#define VEXLAR_KERNEL_TEXT_ENGINE_H

#include <cstdint>

struct PlotState;

// A text holds at most the 256 codes of text_codes: a longer one gives
// message 174 and is neither drawn nor measured. The texts that the library
// makes from numbers (number, axis, contour, bar and pie labels) may be
// longer, a real with its 309 digits and 100 decimals, and are drawn
// whole: while a WholeTexts scope is open, every text is taken at any
// length, its codes on the heap in as much room as the text needs.
class WholeTexts {
public:
    explicit WholeTexts(PlotState *s);
    ~WholeTexts();
    WholeTexts(const WholeTexts &) = delete;
    WholeTexts &operator=(const WholeTexts &) = delete;

private:
    PlotState *s_;
};

// The text road: draws text with its upper left corner at (x, y) (plot,
// without origin), background box first, frame and blanking region last.
void qqmess(PlotState *s, const char *text, int x, int y);
// The length of text in plot units (nlmess without the level guard); 0 for
// a text that is empty, blank or cannot be decoded.
int text_measure(PlotState *s, const char *text);
// A length of text layout made of a factor of any size (a line spacing, a
// legend's margin) times a text height, held to the page's width plus
// height plus `reach` (the extent of what it moves) either way. A length
// that large takes what it moves or stretches from the page off it, and
// held it still does, while the sums of such lengths that place lines and
// boxes stay far inside the int range instead of saturating it. A length
// that is not a number is 0. A factor of the text height (a character
// spacing) is held in the same way, at the page's size in text heights.
double vx_held_spacing(const PlotState *s, double length, double reach = 0.0);
// Initialises the per-string state of a text of n codes (already in
// text_codes) before its layout: working copies of the settings, the
// alphabet, the start height and colour; measure 1 while only measuring.
// The pen is left where it is.
void start_text(PlotState *s, int n, int measure);
// messag without the level guard: justification by text_just_h/v, the
// page-origin rule for y (not for 999, 999), then qqmess.
void text_place(PlotState *s, const char *text, int x, int y);
// The plot position of a text given at the user position (x, y) of the
// axis system (qqpos2, rounded), or 999, 999 (continue) when both lie
// within 0.1 of 999.
void text_user_position(PlotState *s, double x, double y, int *nx, int *ny);
// One text at a temporary height and angle (restored afterwards); a 999,
// 999 position does not continue a previous text.
void dtext(PlotState *s, const char *text, int x, int y, int angle, int height);
// The number value with ndig decimals (qqfcha), drawn whole at (x, y)
// through qqmess.
void dnumqq(PlotState *s, double value, int ndig, int x, int y);
// The extent of text: its length, and how far it reaches above (up) and
// below (down) the base line: h and 0 for plain texts; for the formula
// notation the extent its layout reached.
void qqgmsg(PlotState *s, const char *text, int *up, int *down, int *length);
// The character step: places the character of input code `code` at the pen
// with the current font kind and advances the pen by its width and the gap
// that follows it (text_advance).
void alfcha(PlotState *s, int code);

// The height and angle settings without guards (height and angle): the
// height also forces a new alphabet set-up and selects a hardware font
// again; the angle stores its sine and cosine.
void text_set_height(PlotState *s, int h);
void text_set_angle(PlotState *s, int a);

// Replace pairs of a European shift character and a base letter in
// codes[0..*n) by the accented letter of text_coding (STAN, ISO1, ISO2,
// ISO3, UTF8 only); a doubled shift character stands for itself; a shift
// character followed by a letter its kind does not know gives warning 18
// and stays. *n shrinks by one per pair.
void strsft(PlotState *s, int32_t *codes, int *n);
// The index 1..8 of the shift-character kind that ch serves, 0 for none.
int eu_shift_kind(const PlotState *s, int ch);

// 1 when a hardware character whose box starts at the pen (x, y), half
// width w2 and half height h2, lies outside the circular clipping window
// while contour labels are written; else 0.
int jqqhwc(PlotState *s, double x, double y, double w2, double h2);

// Remove every blank from text[0..length) in place, terminate the text and
// return its new length.
int dsblnk(char *text, int length);

#endif
