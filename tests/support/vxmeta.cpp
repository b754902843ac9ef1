/*
 * Turns the text of a VXMETA file into polylines and colours. parse_vxmeta checks the header, cuts
 * each line into fields, has parse_field split each into kind and value, and feeds them in file
 * order to a Reader, which keeps the drawing state between fields and appends to the caller's
 * VxMeta. read_vxmeta loads a file and parses it the same way.
 */
#include "support/vxmeta.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>

namespace {

constexpr int kField = 10;
constexpr int kLine = 80;

bool digit(char c) { return c >= '0' && c <= '9'; }

// One field: the integer part from its first two characters (a blank is no
// digit), "." in the third, seven digits after it.
bool parse_field(std::string_view f, int *kind, double *value)
{
    if (f.size() != kField || f[2] != '.') return false;
    int integer = 0;
    bool any = false;
    for (int i = 0; i < 2; ++i) {
        // Blanks may only lead: " 2" is 2, while "2 " and two blanks are refused.
        if (f[i] == ' ') {
            if (any) return false;
            continue;
        }
        if (!digit(f[i])) return false;
        integer = integer * 10 + (f[i] - '0');
        any = true;
    }
    if (!any) return false;
    // The seven digits are gathered as a whole number and divided once: "0.2500000" gives 2500000
    // / 1e7 = 0.25.
    long fraction = 0;
    for (int i = 3; i < kField; ++i) {
        if (!digit(f[i])) return false;
        fraction = fraction * 10 + (f[i] - '0');
    }
    *kind = integer;
    *value = integer + fraction / 1e7;
    return true;
}

// State of the drawing between fields. A pair's operation may come after it, so a completed pair
// waits in pending until the next pair, a colour or the end shows that no operation field for it
// can follow.
struct Reader {
    VxMeta *out;
    int op = 0;             // the current operation (0 before any)
    int escapes = 0;
    int colour = -1;
    std::vector<double> coords; // at most one pending pair (and one half)
    bool have_pending = false;
    MetaPoint pending;
    bool drawing = false; // the last polyline is still open
    MetaPoint pen;
    bool have_pen = false;

    // The pending pair is drawn with the current operation.
    void emit()
    {
        if (!have_pending) return;
        have_pending = false;
        // A draw before any pen position has no starting point, so it merely places the pen, as a
        // move does.
        if (op == 2 && have_pen) {
            if (!drawing) {
                MetaPolyline line;
                line.colour = colour;
                // The stroke starts at the pen, which after a colour change is the end of the line
                // before.
                line.points.push_back(pen);
                out->polylines.push_back(std::move(line));
                drawing = true;
            }
            out->polylines.back().points.push_back(pending);
        } else {
            drawing = false;
        }
        pen = pending;
        have_pen = true;
    }

    bool field(int kind, double value, std::string *error)
    {
        // The integer part of a coordinate is 0 or 1, so its kind says nothing beyond that; the
        // whole value, such as 1.0 at the page edge, is what counts.
        if (kind <= 1) {
            coords.push_back(value);
            if (coords.size() == 2) {
                // The older pair is settled with the operation still in force before the new one
                // takes its place.
                emit();
                pending = {coords[0], coords[1]};
                have_pending = true;
                coords.clear();
            }
            return true;
        }
        if (!coords.empty()) {
            *error = "a coordinate without its partner";
            return false;
        }
        // No emit here: the operation must reach the pending pair. With A 3 B 2, A is emitted as a
        // move when B is complete, then 2 makes B a draw.
        if (kind == 2 || kind == 3) {
            op = kind;
            return true;
        }
        if (kind == 99) {
            escapes += 1;
            return true;
        }
        if (kind == 9) {
            emit();
            out->complete = true;
            return true;
        }
        if (kind >= 10 && kind <= 98) {
            // The pending pair was drawn in the old colour, so it goes out before the change.
            emit();
            // Field 10 without escapes gives 1 and field 98 gives 89; one escape and field 10 give
            // 90; two escapes and field 87 give 256, stored as 0.
            int index = 89 * escapes + kind - 9;
            if (index == 256) index = 0;
            if (index > 255) {
                *error = "colour index beyond 255";
                return false;
            }
            escapes = 0;
            out->colours.push_back(index);
            // Setting the colour already in force does not break the stroke.
            if (index != colour) drawing = false;
            colour = index;
            return true;
        }
        *error = "unknown field kind " + std::to_string(kind);
        return false;
    }
};

} // namespace

// The text is read in place, line by line as std::getline cuts it (text
// after the last newline is a line, an empty last line is none), and a
// line's number is put into words only for an error: plot files of a
// world map hold millions of fields.
bool parse_vxmeta(const std::string &text, VxMeta *out, std::string *error)
{
    *out = VxMeta();
    std::size_t next = 0;
    std::string_view line;
    const auto getline = [&] {
        if (next >= text.size()) return false;
        std::size_t end = text.find('\n', next);
        if (end == std::string::npos) end = text.size();
        line = std::string_view(text).substr(next, end - next);
        // After a last line without a newline this is one past the size, which the test at the top
        // takes as the end.
        next = end + 1;
        return true;
    };
    if (!getline()) {
        *error = "no header line";
        return false;
    }
    if (line.size() != 2 * kField) {
        *error = "header line is not two 10-character numbers";
        return false;
    }
    char *end = nullptr;
    // Copies, because strtod needs a terminated string and a view into the text has none.
    const std::string w(line.substr(0, kField)), h(line.substr(kField, kField));
    out->width_cm = std::strtod(w.c_str(), &end);
    // strtod stops at the first character it cannot use, so a blank or half-numeric width leaves
    // end short of the terminator.
    if (*end != '\0') {
        *error = "header width is not a number";
        return false;
    }
    out->height_cm = std::strtod(h.c_str(), &end);
    if (*end != '\0') {
        *error = "header height is not a number";
        return false;
    }
    Reader reader{out};
    int line_number = 1;
    while (getline()) {
        line_number += 1;
        const auto where = [&] { return "line " + std::to_string(line_number) + ": "; };
        if (static_cast<int>(line.size()) > kLine) {
            *error = where() + "longer than 80 characters";
            return false;
        }
        // Blank lines may follow the end field.
        if (out->complete) {
            if (line.find_first_not_of(' ') != std::string_view::npos) {
                *error = where() + "text after the end field";
                return false;
            }
            continue;
        }
        if (line.size() % kField != 0) {
            *error = where() + "a field is cut";
            return false;
        }
        for (std::size_t i = 0; i < line.size(); i += kField) {
            int kind;
            double value;
            if (!parse_field(line.substr(i, kField), &kind, &value)) {
                *error = where() + "bad field \"" + std::string(line.substr(i, kField)) + "\"";
                return false;
            }
            // The reader knows no line numbers, so its message gets the position put in front
            // here.
            if (!reader.field(kind, value, error)) {
                *error = where() + *error;
                return false;
            }
            if (out->complete && line.find_first_not_of(' ', i + kField) != std::string_view::npos) {
                *error = where() + "fields after the end field";
                return false;
            }
            if (out->complete) break;
        }
    }
    // A text that stops without the end field still parses: its last pair is drawn, and complete
    // stays false for the caller to test.
    if (!out->complete) reader.emit();
    return true;
}

bool read_vxmeta(const std::string &path, VxMeta *out, std::string *error)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        *error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << f.rdbuf();
    return parse_vxmeta(text.str(), out, error);
}

MetaPoint vxmeta_to_plot(MetaPoint p, double longer_side, double page_height)
{
    // Both axes are scaled by the longer side, and y is turned over: with sides 2969 and 2099, y =
    // 0.5 becomes 2099 - 1484.5 = 614.5.
    return {p.x * longer_side, page_height - p.y * longer_side};
}
