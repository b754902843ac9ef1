// What the text engine asks of the features around it: one interface per
// feature. The engine (text_engine.cpp) lays out every character and decides
// which font kind draws it; each feature below fills in its own part.
//
// Every position handed out is a plot position with the origin offset
// included (the pen, text_pen_pos, at the base line of the character), and
// every width is in plot units.
#ifndef VEXLAR_KERNEL_TEXT_FEATURES_H
#define VEXLAR_KERNEL_TEXT_FEATURES_H

#include <cstdint>

struct PlotState;

// ---- Formula notation (tex_mode 1) ----------------------------------------
// Parses and lays out the formula held in text_codes[0..text_code_n) from
// the lexer position tex_pos, placing every character through alfcha and
// drawing bars and root signs through the line pipeline. Mode 1 is the
// check pass (the engine has set text_measure_only; it records the widths
// and extents that mode 0 needs), mode 0 the drawing pass. Both passes
// record the highest top (tex_extent_high) and the lowest base-line offset
// (tex_extent_low) reached, which qqgmsg turns into the box extent.
// Returns 0, or 1 after a syntax error was reported.
[[nodiscard]] int qqparse(PlotState *s, int mode);

// ---- Alphabets, mixed alphabets and character codes ------------------------
// Offered every code first by alfcha. Returns 1 when it consumed the code
// (a shift-in or shift-out character of a mixed alphabet, or the letters of
// an instruction command), after switching *alphabet as the shift demands;
// 0 when the code is to be drawn. Nothing happens unless
// text_mixed_alphabets_on is set.
int smixal(PlotState *s, int code, int *alphabet);
// The internal character code of input code `code` under text_coding: 32
// for codes below 32, ASCII unchanged, code pages converted; may switch
// *alphabet (Greek and Cyrillic code pages). The engine restores the
// alphabet after the character.
int qqgcod(PlotState *s, int code, int *alphabet);

// ---- PostScript fonts (font kind 1) -----------------------------------------
// One character of the PostScript font: `code` is the font code (the engine
// has mapped 264 to 187 and codes above 186 to the blank), (x, y) the pen,
// width its natural width (the writer centres it in the fixed cell itself
// when text_cur_fixed is on). The engine hands it to the character slot of
// the device's table: pschar on PostScript and PDF, qqsvg5 on SVG, qqipe5
// on IPE.
void pschar(PlotState *s, int code, double x, double y, double width);
// The height of a PostScript font changed (and the engine is not
// measuring): the font_height slot of the device's table. PostScript files
// other than PDF select font_name again at the new size ("(" name ") " and
// the size with " font " or " font2 "); SVG closes its open text group.
void ps_font_height(PlotState *s);
// A substitute PostScript font (Greek or italic, font_ps_substituted) was
// active at the end of a text: select the base font saved at its start
// (font_ps_saved_name, font_ps_saved_index) again. The engine clears the
// flag.
void ps_font_restore(PlotState *s);

// ---- Windows and bitmap fonts (font kinds 2 and 3) --------------------------
// One character of the Windows (kind 2) or BDF (kind 3) font at the pen;
// `code` as the engine chose it by text_coding, width its width.
void qqchar(PlotState *s, int code, double x, double y, double width);
// Width of a code above 255 in the current Windows font, in tenths of a
// device pixel (from the screen driver).
int jqqcln(PlotState *s, int code);
// The height (kinds 2 and 3) or the angle (kind 2) changed: select the
// current Windows font (winfnt, or x11fnt under the X window system) or
// bitmap font (bmpfnt) again.
void hw_font_refresh(PlotState *s);

// ---- TrueType fonts (font kind 4) -------------------------------------------
// Draws one character at the pen (not while text_measure_only is set) and
// returns its advance width in *width.
void qqttfc(PlotState *s, int code, double x, double y, double *width);

// ---- Areas ---------------------------------------------------------------------
// Select shading pattern n (16 is solid).
void qqshdpat(PlotState *s, int64_t n);
// Fill the character outline of n points in text_shade_x/y (only while
// shaded characters, text_shaded_chars, are on).
void shdfll(PlotState *s, int n);

// ---- Frames ------------------------------------------------------------------
// A frame of the given thickness (0 none, negative inwards) around the
// rectangle x..x+width-1, y..y+height-1 (plot, without origin), turned
// counter-clockwise by angle degrees about (x, y).
void dframe(PlotState *s, int x, int y, int width, int height, int thickness, double angle);

// ---- Blanking regions ----------------------------------------------------------
// Store the blanking region of a text box: the rectangle of width w and
// height h whose upper left corner is (x, y) (plot, without origin, y
// downwards as the engine uses it), turned counter-clockwise by angle
// degrees about that corner. The engine sets shield_object_class to 1
// (MESS) around the call.
void text_shield_box(PlotState *s, int x, int y, int w, int h, double angle);

#endif
