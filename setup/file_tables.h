// The file tables of the distribution: three strings per file (the name in
// the distribution folder, the target path below the installation folder,
// the size in bytes as text, an estimate that only weights the progress),
// in a fixed order, and the list the setup program builds from them. A name
// that ends in "/" is a folder whose files are all installed into the
// target folder (the generated documents, whose file names the build
// chooses).
#ifndef VEXLAR_SETUP_FILE_TABLES_H
#define VEXLAR_SETUP_FILE_TABLES_H

namespace vx_setup {

struct FileTable {
    const char *const *strings;
    int count; // strings, a multiple of three
    unsigned bit; // the group bit; 0 for the tables installed always
};

constexpr int kFileListCapacity = 800;
// The groups of this distribution: C (0x1), C++ (0x2), Perl (0x20) and
// Python (0x40) examples; the Fortran groups stay clear.
constexpr unsigned kGroupMask = 0x1 | 0x2 | 0x20 | 0x40;

extern const char *const kBaseTable[];
extern const int kBaseTableCount;

// The always-installed tables after the base table, in list order.
extern const FileTable kFixedTables[];
extern const int kFixedTableCount;
// The group tables, in list order.
extern const FileTable kGroupTables[];
extern const int kGroupTableCount;

// Fill list with heap copies (trailing blanks cut) of the base table, the
// fixed tables and the group tables whose bit is in mask. extra, when not
// null, is one more table taken last (a test configuration). The number of
// strings; -1 when a table would bring the list beyond capacity (nothing of
// that table is copied), -2 when a copy cannot be allocated.
int build_file_list(const char *const *base, int base_count, char **list, int capacity, unsigned mask,
                    const FileTable *extra = nullptr);

} // namespace vx_setup

#endif
