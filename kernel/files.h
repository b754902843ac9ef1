// Plot files: their names and versions, exclusive creation of new files,
// the file-type probe, and the library's data directory.
//
// File names may use "/" or "\" between directories; names are kept as the
// user wrote them and translated only when a file is touched
// (platform/paths.h).
#ifndef VEXLAR_KERNEL_FILES_H
#define VEXLAR_KERNEL_FILES_H

#include <cstdio>
#include <string>

#include "platform/paths.h"

struct PlotState;
struct VxNewFile;

// ---- Names of new files -----------------------------------------------

// Make name (at most 256 characters, rewritten in place) free for a new
// file according to file_exists_mode:
//   COUN, VERS: when the name exists, the first free version
//       base + separator + number + extension (filopt sets separator, digit
//       count and short or zero-padded numbers); COUN cuts the base so that
//       the file part without extension keeps within 8 characters, VERS
//       keeps it whole. Only the file part (after the last "/" or "\") is
//       changed; the version stays in the name's directory.
//   DELE: an existing file is deleted.
//   BREA: an existing file is an error.
// A name exists when any directory entry has it (also a file that cannot be
// read). COUN and VERS also pass by a name whose temporary name is in use
// or blocked (vx_temp_name_state, platform/new_files.h); DELE and BREA
// refuse only a name that another writer is writing now. Nothing is
// opened. Returns
// 0, or 168 "Plotfile cannot be deleted", 169 "Plotfile does exist", 170
// "Too many file versions" (every version up to the limit is taken) with
// that text in msg_custom_text, for the caller to print with warnin and its
// own routine name; or 36 "File error" when the name or a version cannot be
// looked up (a folder that cannot be searched) or no version fits in 256
// characters or in the folder's limit.
// Call under the file-creation lock (qqmutex(0) ... qqmutex(1)) and create
// the file with vx_create_new_file (platform/paths.h) before leaving it.
// That keeps the threads of this process apart, not other processes: the
// library's own new files go through vx_open_new_file and
// vx_open_error_file, which claim the name they make free.
[[nodiscard]] int gfilnn(PlotState *s, char *name);

// A file the library writes (plot files, exports, colour tables, meshes):
// written under a temporary name beside its final name and given that name
// only when it is complete (platform/new_files.h), so that it appears whole
// or not at all.
//
// Under the file-creation lock the name is made free as gfilnn makes it,
// except that in DELE mode an existing file stays until the new one
// replaces it, and the temporary file is created: the claim on the name
// that no other writer, in any process, gets at the same time. The name's
// folder is opened once, first: the versions are looked up, the file is
// made, gets its bits, its name or is removed in that folder, wherever a
// link in the name leads meanwhile (VxFolder, platform/paths.h). In COUN
// and VERS mode a version that another writer claims or makes first counts
// as existing, and the file moves on to the next free version; in DELE and
// BREA mode the name another writer holds is refused (168, 169 with the
// reason). A name of the form of the library's temporary names
// (vx_is_temp_name) is refused in every mode (37). Returns its stream with
// *file the record that vx_finish_new_file or vx_drop_new_file ends, and
// *status 0; or null after the warning (168, 169, 170, 37, or 36 when the
// file cannot be made) with the name and the reason, and that number in
// *status. name is rewritten to the name used.
[[nodiscard]] FILE *vx_open_new_file(PlotState *s, char *name, const char *mode, VxNewFile **file, int *status);
// The file is complete: stream is flushed and closed and the file takes
// its name. false after warning 36 with the name and the system's reason
// (a write error, or the rename), the temporary file removed and an earlier
// file of that name untouched.
bool vx_finish_new_file(PlotState *s, VxNewFile *file, FILE *stream);
// The file is abandoned: stream is closed and the temporary file removed
// (the caller has reported why).
void vx_drop_new_file(VxNewFile *file, FILE *stream);

// The error file (qqerrfil), name its name (msg_file_name): appended to
// (append; VxFolder::open_for_append, platform/paths.h, takes only a file
// nobody else can steer), or a new file named as gfilnn names it (name
// rewritten to the version used) and created exclusively, its name claimed
// as vx_open_new_file claims it (platform/new_files.h); either in the one
// folder that name led to first, as vx_open_new_file; the name "/dev/null"
// itself is opened as it is; a temporary name is refused as
// vx_open_new_file refuses it. Returns its stream; null after the warning
// with the name and the reason (36, 37, or 168, 169, 170 of gfilnn).
[[nodiscard]] FILE *vx_open_error_file(PlotState *s, char *name, bool append);

// The plot file's name before versioning, at vxlini, into file_plot_name:
// a name given by setfil (file_name_mode 1) is kept in file_saved_name for
// the following plots (mode 2, which restores it each time); otherwise
// "vexlar." and the extension of dev_code (vexlar.met, vexlar.ps, ...).
void vx_plot_file_name(PlotState *s);

// ---- File-type probe ------------------------------------------------------

// Probe kinds of qqchkfil (filtyp maps them to its public numbers).
enum ProbeKind {
    PROBE_CANNOT_OPEN = -1,
    PROBE_UNKNOWN = 0,
    PROBE_VXMETA = 1,
    PROBE_CGM = 2,
    PROBE_BMP = 3,
    PROBE_GIF = 4,
    PROBE_WMF = 5,
    PROBE_HPGL = 6,
    PROBE_POSTSCRIPT = 7,
    PROBE_PNG = 8,
    PROBE_TIFF = 9,
    PROBE_TIFF_RAW5 = 10, // uncompressed TIFF, photometric 1, 5 samples
    PROBE_OWN_IMAGE = 11,
    PROBE_PDF = 12,
    PROBE_PLACEABLE_WMF = 13,
};

// The kind of file name is, with the image size in pixels for BMP, GIF,
// PNG, TIFF and the own image format (else 0, 0). The image kinds are told
// by their first bytes, then WMF, the own image format and CGM by their
// signatures, then HPGL, PostScript and PDF by the first text line; any
// other file with a first line is taken as VXMETA, one without as unknown.
// A file cut short still gets the kind its first bytes tell (its size then
// 0 where it was missing).
int qqchkfil(PlotState *s, const char *name, int *width, int *height);

// ---- The data directory ---------------------------------------------------

// Look up a directory by selector into dir (n characters and a NUL):
//   "VEXLAR": the environment variable VEXLAR, else the value "Path" under
//       "SOFTWARE\Vexlar" of the registry store (platform/registry.h), else
//       the data folder of the running library (vx_default_data_directory);
//   "VXLENV": the environment variable VEXLAR, else dir unchanged (the
//       caller has put vxlenv's directory there);
//   any other: the environment variable of that name, else dir unchanged.
// An empty environment variable counts as unset.
void qqgenv(const char *selector, char *dir, int n);

// The installation's data directory (<prefix>/share/vexlar) compiled in,
// the last choice of the lookup.
const char *vx_install_data_directory();

// The data folder that belongs to a library loaded from the file object
// (an absolute path): the source data folder the build was configured from
// when object lies in that build tree; else <prefix>/share/vexlar of the
// nearest folder above object that has one (an installed library in
// <prefix>/lib, or a script module further down); "" when there is none.
std::string vx_data_beside(const std::string &object);

// The data folder of the running library (vx_data_beside of the loaded
// object), else the installation's data directory.
const char *vx_default_data_directory();

// The library's data directory (maps, fonts, logos) into dir, in this
// order:
//   1. the environment variable VEXLAR;
//   2. the directory given to vxlenv;
//   3. the value "Path" under "SOFTWARE\Vexlar" of the registry store;
//   4. the data folder beside the running library: for a build tree the
//      source data folder, for an installed copy <prefix>/share/vexlar;
//   5. the installation's data directory compiled in.
// Callers append "/fonts/", "/map/" and so on.
void vx_data_directory(PlotState *s, char *dir, int n);

#endif
