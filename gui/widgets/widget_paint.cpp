// Painting the widgets that have no control of their own or draw
// themselves: progress bars, separators and owner-drawn buttons. Each is a
// picture of the widget's own rectangle, rendered here with the raster
// rasteriser (a WindowRecord over the picture's pixels) and handed to the
// toolkit. Coordinates below are those of the dialog, as the layout gives
// them; the canvas takes off the widget's corner.
#include "gui/widgets/widget_paint.h"

#include "gui/widgets/widget_kinds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "kernel/files.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "output/raster/bdf_fonts.h"
#include "output/raster/raster_draw.h"
#include "platform/toolkit.h"

namespace {

// ---- The widget font of painted pictures ------------------------------------------
// The library's 12-pixel Helvetica bitmap font, read once per process from
// the data directory; without it captions are left out (the rest is still
// painted).
std::once_flag g_font_once;
BdfFont g_font{};
bool g_font_ready = false;

const BdfFont *paint_font()
{
    std::call_once(g_font_once, [] {
        char dir[300] = "";
        vx_data_directory(qqgglb(), dir, 256);
        const std::string path = std::string(dir) + "/fonts/helve12.bdf";
        if (FILE *f = std::fopen(path.c_str(), "r")) {
            g_font_ready = vx_bdf_read(f, &g_font) == BDF_OK;
            std::fclose(f);
        }
    });
    return g_font_ready ? &g_font : nullptr;
}

// UTF-8 to code points (invalid bytes count as themselves).
std::u32string code_points(const char *utf8)
{
    std::u32string out;
    const auto *p = reinterpret_cast<const unsigned char *>(utf8 != nullptr ? utf8 : "");
    while (*p != 0) {
        char32_t c = *p;
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (more > 0) c &= 0x3F >> more;
        ++p;
        for (; more > 0 && (*p & 0xC0) == 0x80; --more, ++p) c = c << 6 | (*p & 0x3F);
        out.push_back(c);
    }
    return out;
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// ---- The canvas ------------------------------------------------------------------
class Canvas {
public:
    // A picture of the rectangle (x, y, w, h) of the dialog, transparent.
    Canvas(int x, int y, int w, int h) : x0_(x), y0_(y), w_(std::max(w, 0)), h_(std::max(h, 0))
    {
        pixels_.assign(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_) * 4, 0);
        rec_.reset(static_cast<WindowRecord *>(std::calloc(1, sizeof(WindowRecord))));
        if (!rec_) return;
        WindowRecord *r = rec_.get();
        r->dev_pixels = pixels_.empty() ? nullptr : pixels_.data();
        r->dev_pixel_width = w_;
        r->dev_pixel_height = h_;
        r->dev_bytes_per_row = w_ * 4;
        r->win_bits_per_pixel = 32;
        r->dev_true_colour = 1;
        r->dev_alpha = 255;
        r->dev_line_width = 1;
        r->dev_clip_rect[0] = r->dev_clip_rect[1] = 0;
        r->dev_clip_rect[2] = w_ - 1;
        r->dev_clip_rect[3] = h_ - 1;
    }

    void colour(int32_t bgr)
    {
        if (!rec_) return;
        rec_->dev_colour_rgb[0] = static_cast<uint8_t>(bgr & 0xFF);
        rec_->dev_colour_rgb[1] = static_cast<uint8_t>((bgr >> 8) & 0xFF);
        rec_->dev_colour_rgb[2] = static_cast<uint8_t>((bgr >> 16) & 0xFF);
        rec_->dev_alpha = 255;
    }

    // Lines with both ends (dialog coordinates).
    void hline(int x1, int y, int x2)
    {
        if (rec_ && w_ > 0 && h_ > 0) qqvlin32h(rec_.get(), std::min(x1, x2) - x0_, y - y0_, std::max(x1, x2) - x0_);
    }
    void vline(int x, int y1, int y2)
    {
        if (rec_ && w_ > 0 && h_ > 0) qqvlin32v(rec_.get(), x - x0_, std::min(y1, y2) - y0_, std::max(y1, y2) - y0_);
    }
    // A dashed line: dashes of 18 pixels with gaps of 6.
    void dashed(bool horizontal, int at, int from, int to)
    {
        for (int p = from; p <= to; p += 24) {
            const int end = std::min(p + 17, to);
            if (horizontal) hline(p, at, end);
            else vline(at, p, end);
        }
    }
    // The rectangle [left, right) x [top, bottom).
    void fill(int left, int top, int right, int bottom)
    {
        for (int y = top; y < bottom; ++y)
            if (right > left) hline(left, y, right - 1);
    }
    // A text with its base line at y, starting at x.
    void text(const char *utf8, int x, int y)
    {
        const BdfFont *font = paint_font();
        if (font == nullptr || !rec_) return;
        int pen = x;
        for (char32_t c : code_points(utf8)) {
            const BdfGlyph *g = vx_bdf_glyph(font, static_cast<int>(c));
            if (g == nullptr) g = vx_bdf_glyph(font, '?');
            if (g == nullptr) continue;
            glyph(*g, pen, y);
            pen += g->advance_x;
        }
    }

    void show(VxWidget *w) const
    {
        if (w_ > 0 && h_ > 0) vx_tk()->set_picture(w, pixels_.data(), w_, h_);
    }

private:
    void glyph(const BdfGlyph &g, int x, int y)
    {
        if (g.bitmap == nullptr) return;
        const char *row = g.bitmap;
        const int top = y - g.y_offset - g.height + 1;
        for (int r = 0; r < g.height && *row != '\0'; ++r) {
            const char *end = std::strchr(row, '\n');
            const int digits = end != nullptr ? static_cast<int>(end - row) : static_cast<int>(std::strlen(row));
            for (int col = 0; col < g.width && col / 4 < digits; ++col) {
                if ((hex_value(row[col / 4]) >> (3 - col % 4) & 1) == 0) continue;
                const int px = x + g.x_offset + col;
                hline(px, top + r, px);
            }
            if (end == nullptr) break;
            row = end + 1;
        }
    }

    struct Free {
        void operator()(WindowRecord *r) const { std::free(r); }
    };
    int x0_, y0_, w_, h_;
    std::vector<uint8_t> pixels_;
    std::unique_ptr<WindowRecord, Free> rec_;
};

int text_width(const char *utf8)
{
    const BdfFont *font = paint_font();
    if (font == nullptr) return 0;
    int w = 0;
    for (char32_t c : code_points(utf8)) {
        const BdfGlyph *g = vx_bdf_glyph(font, static_cast<int>(c));
        if (g == nullptr) g = vx_bdf_glyph(font, '?');
        if (g != nullptr) w += g->advance_x;
    }
    return w;
}

int font_ascent()
{
    const BdfFont *font = paint_font();
    return font != nullptr ? font->box_height + font->box_y_offset : 0;
}

// The height of the font's cell, from the top of its highest glyph to the
// bottom of its lowest.
int font_cell()
{
    const BdfFont *font = paint_font();
    return font != nullptr ? font->box_height : 0;
}

// The nearest main widget before index (its dialog paints it), or -1.
int main_before(const WidgetContext *ctx, int index)
{
    for (int i = index - 1; i >= 0; --i)
        if (ctx->widget_entries[i].kind == kWidgetMain) return i;
    return -1;
}

} // namespace

void vx_widget_paint_bar(WidgetContext *ctx, int b)
{
    const WidgetEntry &e = ctx->widget_entries[b];
    const auto *v = static_cast<const float *>(e.value.p);
    const auto *iv = static_cast<const int32_t *>(e.value2.p);
    VxWidget *window = ctx->widget_windows[b];
    if (v == nullptr || iv == nullptr || window == nullptr || main_before(ctx, b) < 0) return;
    const float mn = v[0], mx = v[1], step = v[2], value = v[3];
    const int x = static_cast<int>(v[4] + 0.5f), y = static_cast<int>(v[5] + 0.5f);
    const int w = static_cast<int>(v[6] + 0.5f), h = static_cast<int>(v[7] + 0.5f);
    const int style = iv[0];
    const int32_t background = iv[1], text_colour = iv[2], bar = iv[3];
    const bool vertical = (style & 2) != 0;
    // The share of the range done; a range that is empty or reversed (the
    // setters may store one) counts as nothing done.
    const float range = mx - mn;
    const float done = range > 0.0f ? std::clamp(value - mn, 0.0f, range) : 0.0f;
    const auto part = [&](int extent) { return range > 0.0f ? done * static_cast<float>(extent) / range : 0.0f; };
    const int o = vertical ? static_cast<int>(static_cast<float>(y + h - 1) - part(h - 1) + 0.5f)
                           : static_cast<int>(static_cast<float>(x) + part(w - 1) + 0.5f);
    Canvas c(x, y, w, h);
    if ((style & 8) != 0) {
        c.colour(background);
        c.fill(x, y, x + w, y + h);
    }
    if ((style & 16) != 0) {
        c.colour(0);
        c.hline(x, y, x + w - 1);
        c.vline(x + w - 1, y, y + h - 1);
        c.hline(x, y + h - 1, x + w - 1);
        c.vline(x, y, y + h - 1);
    }
    c.colour(bar);
    if ((style & 1) != 0) {
        const int qw = static_cast<int>(part(w - 2) + 0.5f), qh = static_cast<int>(part(h - 2) + 0.5f);
        if (vertical) c.fill(x + 1, std::max(y + h - 1 - qh, y + 1), x + w - 1, y + h - 1);
        else c.fill(x + 1, y + 1, std::min(x + 2 + qw, x + w - 1), y + h - 1);
    } else {
        const int extent = vertical ? h : w;
        // Blocks: at least 2, and no more than the bar can show (a step of 0
        // or one far below the range would otherwise ask for countless).
        const double wanted = step > 0.0f ? static_cast<double>(range) / step + 0.5 : 1e9;
        const int most = std::max(2, extent - 4);
        const int n = static_cast<int>(std::clamp(wanted, 2.0, static_cast<double>(most)));
        const int s = std::max(1, (extent - 4 + n - 1) / n);
        for (int j = 0; j <= extent; ++j) {
            if (!vertical) {
                const int left = x + 1 + j * s;
                if (left > o) break;
                c.fill(left, y + 2, std::min({o, left + s - 2, x + w - 1}), y + h - 2);
            } else {
                const int bottom = y + h - 2 - j * s;
                if (bottom < o) break;
                c.fill(x + 2, std::max({bottom - s + 2, o, y + 1}), x + w - 2, bottom);
            }
        }
    }
    if ((style & 4) != 0) {
        const int pct = range > 0.0f ? static_cast<int>(done * 100.0f / range + 0.5f) : 0;
        const std::string label = std::to_string(pct) + " %";
        if (vertical) {
            if (b > 0) vx_tk()->set_text(ctx->widget_windows[b - 1], label.c_str());
        } else {
            const int a = font_ascent();
            c.colour(text_colour);
            c.text(label.c_str(), x + w / 2 - text_width(label.c_str()) / 2, y + a + (h - a) / 2);
        }
    }
    c.show(window);
}

int vx_widget_paint_text_width(const char *utf8) { return text_width(utf8); }
int vx_widget_paint_ascent() { return font_ascent(); }

void qqPlotPBars(WidgetContext *ctx, int which)
{
    if (ctx == nullptr) return;
    for (int i = 0; i < ctx->widget_count; ++i)
        if (ctx->widget_entries[i].kind == kWidgetProgress && (which == -1 || which == i)) vx_widget_paint_bar(ctx, i);
}

void vx_widget_paint_separator(WidgetContext *ctx, int index)
{
    if (index < 1 || index >= ctx->widget_count || main_before(ctx, index) < 0) return;
    const WidgetEntry &e = ctx->widget_entries[index];
    const auto *r = static_cast<const int32_t *>(e.value.p);
    if (r == nullptr) return;
    const int x = r[0], y = r[1], w = r[2], h = r[3];
    const bool vertical = r[4] == 1;
    const int style = r[5];
    const bool dash = style == 3 || style == 4;
    int32_t first = style == 0 ? 0x646464 : 0;
    if ((e.colour_flags & 2) != 0) first = ctx->widget_fg_colours[index];
    Canvas c(x, y, w, h);
    const auto line = [&](int d) {
        if (vertical) {
            if (dash) c.dashed(false, x + w / 2 + d, y, y + h - 1);
            else c.vline(x + w / 2 + d, y, y + h - 1);
        } else {
            if (dash) c.dashed(true, y + h / 2 + d, x, x + w - 1);
            else c.hline(x, y + h / 2 + d, x + w - 1);
        }
    };
    c.colour(first);
    line(0);
    if (style == 0) {
        c.colour((e.colour_flags & 1) != 0 ? ctx->widget_bg_colours[index] : 0xFAFAFA);
        line(1);
    } else if (style == 2 || style == 4) {
        line(2);
    }
    c.show(ctx->widget_windows[index]);
}

VxControlColours vx_widget_control_colours(const WidgetContext *ctx, int index, VxControl control)
{
    const WidgetEntry &e = ctx->widget_entries[index];
    const bool inactive = e.status == 1;
    const bool button = control == VxControl::Button;
    const int32_t own_text = ctx->widget_fg_colours[index], own_background = ctx->widget_bg_colours[index];
    switch (e.colour_flags & 3) {
    case 0:
        if (!button) return {kColourWindowText, kColourWhite, VxBrush::Default};
        return {inactive ? kColourGreyText : kColourWindowText, kColourButtonFace, VxBrush::ButtonFace};
    case 1:
        return {inactive && button ? kColourGreyText : kColourWindowText, own_background, VxBrush::Own};
    case 2:
        if (button) return {inactive ? kColourGreyText : own_text, kColourButtonFace, VxBrush::ButtonFace};
        if (control == VxControl::Static) return {own_text, kColourButtonFace, VxBrush::ButtonFace};
        return {own_text, kColourWhite, VxBrush::White};
    default:
        return {inactive && button ? kColourGreyText : own_text, own_background, VxBrush::Own};
    }
}

void vx_widget_paint_button(WidgetContext *ctx, int index)
{
    if (index < 0 || index >= ctx->widget_count) return;
    const WidgetEntry &e = ctx->widget_entries[index];
    VxWidget *w = ctx->widget_windows[index];
    // Icon and image buttons show their picture, not a painted face.
    if (w == nullptr || (vx_widget_has(ctx, index, kTraitPicture) && e.value2.p == w)) return;
    const int right = e.width, bottom = e.height;
    const VxControlColours colours = vx_widget_control_colours(ctx, index, VxControl::Button);
    Canvas c(0, 0, right, bottom);
    c.colour(colours.background);
    c.fill(0, 0, right, bottom);
    // The caption, a line high, moved down to the middle. The line is the
    // painting font's cell, not the dialog's line (widget_char_height): the
    // two differ, and a caption placed by the dialog's line sat low, its
    // descenders under the lower border.
    const int32_t len = vx_tk()->get_text(w, nullptr, 0);
    std::string caption(static_cast<std::size_t>(std::max(len, 0)) + 1, '\0');
    vx_tk()->get_text(w, caption.data(), len + 1);
    caption.resize(std::strlen(caption.c_str()));
    const int top = (bottom - font_cell()) / 2;
    const int tw = text_width(caption.c_str());
    const int tx = e.justify == 1 ? (right - tw) / 2 : e.justify == 2 ? right - tw : 0;
    c.colour(colours.text);
    // (The row of the base line is the lowest of the letters that stand on
    // it: the cell's top row lies ascent - 1 rows above.)
    c.text(caption.c_str(), tx, top + font_ascent() - 1);
    // The raised border: light above and left, dark below and right.
    c.colour(kColourButtonHighlight);
    c.fill(0, 0, right - 1, 2);
    c.fill(0, 0, 2, bottom - 1);
    c.colour(kColourButtonShadow);
    c.fill(right - 2, 0, right, bottom - 1);
    c.fill(0, bottom - 2, right - 1, bottom);
    c.show(w);
}

void vx_widget_paint_all(WidgetContext *ctx)
{
    if (ctx == nullptr) return;
    for (int i = 0; i < ctx->widget_count; ++i) vx_widget_repaint(ctx, i);
}
