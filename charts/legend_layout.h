// The layout of a legend: which lines are shown, in which cells, and the
// spacings, column widths and row heights that its size and drawing use.
// Lengths are plot units; every conversion truncates towards zero.
#ifndef VEXLAR_CHARTS_LEGEND_LAYOUT_H
#define VEXLAR_CHARTS_LEGEND_LAYOUT_H

#include <vector>

struct PlotState;

// The legend line shown at place (1..nlin), or 0 when the place shows none.
int qqLineSelected(const PlotState *s, int place);
// The number of text lines of line k: 1, or with mixed legends one more
// than the separators in it.
int qqLineStringCount(const PlotState *s, const char *buf, int k);
// Text line j (1-based) of line k without separators, at most 256
// characters, into out (257 bytes); returns its length.
int qqLineString(const PlotState *s, const char *buf, int k, int j, char *out);
// The measured width of the widest text line of line k.
int qqLineLength(PlotState *s, const char *buf, int k);
// Columns and rows of a legend that shows `shown` lines.
void qqGetLayout(const PlotState *s, int shown, int *columns, int *rows);
// The cell (0-based column and row) of the index-th shown line.
void qqGetNextCell(const PlotState *s, int index, int columns, int rows, int *column, int *row);

struct LegendLayout {
    struct Cell {
        int line;       // legend line number, 1-based
        int column, row;
        int text_lines;
    };

    // The spacings: sample length P, margin M, text-line distance L, row
    // step R, sample-to-text gap D, column gap H, and the sample symbols'
    // size.
    int P = 0, M = 0, L = 0, R = 0, D = 0, H = 0, symbol_size = 0;
    int columns = 1, rows = 0;
    int title_width = 0;
    int frame = 0;
    std::vector<int> shown;         // the shown lines in place order
    std::vector<Cell> cells;        // the same, with their cells
    std::vector<int> column_width;  // widest text of each column
    std::vector<int> row_count;     // most text lines of each row

    void build(PlotState *s, const char *buf);
    // Width of the entry block without title and margins.
    int entries_width() const;
    // Whole width; records legend_entries_width and legend_title_wider.
    int width(PlotState *s) const;
    int height(const PlotState *s) const;
};

// Store the automatic blanking region of the legend when plot routines
// begin storing entries (nothing while automatic blanking of legends is
// off).
void legend_auto_shield(PlotState *s);
// Store the region x, y, width, height (plot, without origin, the record's
// own y downwards) as a blanking region of the legends' class.
void legend_store_region(PlotState *s, int x, int y, int width, int height);
// Delete the legend's earlier automatic regions.
void legend_delete_regions(PlotState *s);

#endif
