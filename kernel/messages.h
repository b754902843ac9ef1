// Level guards, argument validation and numbered warnings.
//
// Every public routine begins with a guard: jqqlev(min, max, name) returns
// the caller's record when the plot level lies in min..max, else prints
// warning 3 and returns null (the routine then returns without effect);
// chkini(name) warns the same way but always returns the record.
#ifndef VEXLAR_KERNEL_MESSAGES_H
#define VEXLAR_KERNEL_MESSAGES_H

#include <cstdio>
#include <cstdint>

struct PlotState;

// The numbered messages. 1..58 are the fixed warning table (errmes gives
// their texts; messages.cpp checks at compile time that the names follow
// the table). From 101 up a message carries its own text, given where it is
// raised; one number serves different messages in different routines, so
// several names may share a number. Unnumbered is the message without a
// number (not counted, shown even with warnings off).
enum class Warning : int {
    Unnumbered = -1,
    None = 0,
    NegativeParameter = 1,
    BadParameter = 2,
    BadLevel = 3,
    XOutOfPage = 4,
    YOutOfPage = 5,
    SameTickNumber = 6,
    FirstRadiusGreater = 7,
    StartAngleNotBelowEnd = 8,
    ZeroStep = 9,
    EqualScalingEnds = 10,
    AxisTooShort = 11,
    StartLabelOutOfScaling = 12,
    LinearScalingNeeded = 13,
    LinearInterpolationNeeded = 14,
    NoLegini = 15,
    LegendLineTooLong = 16,
    LegendBufferFull = 17,
    BadEuShiftCharacter = 18,
    BaseAlphabetUnusable = 19,
    NoMetafile = 20,
    OnlyAfterVxlfin = 21,
    MetafileDeleted = 22,
    LogMinimumNotPositive = 23,
    LogMaximumNotPositive = 24,
    MinimumEqualsMaximum = 25,
    TooManyIntersections = 26,
    LogValuesNotPositive = 27,
    BarsUnequalTicks = 28,
    ZeroDataSum = 29,
    BadPointCount = 30,
    BadSplinePointCount = 31,
    SplineXNotIncreasing = 32,
    BadViewpoint = 33,
    NoGrfini = 34,
    Graf3dConfusion = 35,
    FileError = 36,
    BadFilename = 37,
    SingularMatrix = 38,
    CgmTooManyPages = 39,
    IncompatibleFormat = 40,
    BadHpglDevice = 41,
    MoreLegendLinesThanCurves = 42,
    InstructionBadParameter = 43,
    InstructionBadTab = 44,
    InstructionNoInteger = 45,
    InstructionUnknown = 46,
    BlankingOverflow = 47,
    NoPsfont = 48,
    NotPostScript = 49,
    BadStepSign = 50,
    NonPositiveParameter = 51,
    HiddenlineOverflow = 52,
    NoMemory = 53,
    NoImgfin = 54,
    NoImgini = 55,
    BadFileFormat = 56,
    SameControlCharacters = 57,
    OutOfScreen = 58,
    // Number 56 with a text of its own: an icon file that cannot be read.
    IconNotLoaded = 56,

    // Messages with texts of their own.
    Graf3dLabelsUnsupported = 101,
    CollinearPoints = 102,
    NonLinearScaling = 103,
    NoScalingOrigin = 104,
    NoBaseDate = 105,
    CallbackRunning = 106,
    ValuesOutOfRange = 108,
    PolarUnsupported = 109,
    NoConversionNeeded = 110,
    NoBaseDateForDates = 111,
    TooManyPoints = 112,
    BadLevelCount = 113,
    MapCoordinateOverflow = 114,
    NoDepthBuffer = 115,
    NoZBuffer = 115,
    TooManyContourPoints = 116,
    TooManyContourLines = 117,
    NoMapfil = 118,
    ReadError = 119,
    TrueTypeDamaged = 119,
    DepthBufferInUse = 120,
    ZBufferInUse = 120,
    TooManyEdges = 121,
    TooManyTriangles = 121,
    MetafileIncomplete = 122,
    ArrayTooSmall = 123,
    TiffFeatureUnsupported = 123,
    ImageSyntaxError = 123,
    ClipOutsideImage = 123,
    ArraysNotMonotonic = 124,
    IdenticalLevels = 124,
    PngBufferTooSmall = 125,
    ZlibError = 126,
    NotPdf = 127,
    PdfBufferOff = 128,
    PdfBufferEmpty = 129,
    PdfBufferTooSmall = 130,
    BadBookmarks = 131,
    AxesNeedLinearScaling = 132,
    PolarNeedsLinearScaling = 132,
    WindowAlreadyOpen = 133,
    MainWindowNotClosable = 134,
    WindowNotOpen = 135,
    TooManyRoots = 136,
    FractionSyntax = 137,
    TooManyFractions = 138,
    AccentSyntax = 139,
    CoarserMapFile = 140,
    VectorSyntax = 140,
    UnderstrikeSyntax = 141,
    UnknownTexCommand = 142,
    TooManyScripts = 143,
    BadBracketCode = 143,
    ScriptSyntax = 144,
    MissingRoot = 145,
    TooManyGroups = 146,
    UnbalancedGroups = 147,
    MissingDenominator = 148,
    UndefinedLegendLine = 149,
    CrossedNeedLinearScaling = 150,
    NoCrossedOrigin = 151,
    BadLogoSize = 152,
    WindowFontsUnavailable = 153,
    WindowFontNotLoaded = 154,
    X11FontsUnavailable = 154,
    BitmapFontsNeedRaster = 157,
    BitmapFontNoMemory = 158,
    BitmapFontOpenError = 159,
    SplineNaN = 160,
    BadPolarInterpolation = 160,
    BadOutputDevice = 161,
    NaNOptionUnsupported = 161,
    MoreLevelsThanColours = 162,
    PlotfileNotDeleted = 168,
    XAxisOffPage = 168,
    PlotfileExists = 169,
    TransparencyNeedsRaster = 169,
    TooManyVersions = 170,
    TransparencyNeedsRgb = 170,
    TransparencyInUse = 171,
    BetweenImginiImgfin = 172,
    UtfConversion = 174,
    TransparencyNotInUse = 174,
    LineBufferOverflow = 176,
    BadBracketSymbol = 176,
    MissingLeftBracket = 176,
    TooManyBrackets = 177,
    StartOutside = 180,
    NoOpenGL = 181,
    LegtypAfterLegini = 182,
    NoUnicodeCmap = 183,
    BadCmapFormat = 184,
    MissingTrueTypeTable = 185,
    BadTrueTypeTableSize = 186,
    GlyphPointOverflow = 187,
    BadContourCount = 188,
    BadGlyphIndex = 189,
    PlyEnabled = 190,
    PlyNotEnabled = 191,
    NotPostScriptFont = 192,
    PointOutOfPage = 193,
    CgmIncomplete = 194,
    FitsOpenError = 195,
    NoBitpix = 196,
    NoNaxis = 197,
    NoNaxisN = 198,
    NoFitsFile = 199,
    FitsKeywordUndefined = 200,
    FitsArrayTooSmall = 201,
    NoFitsHdu = 201,
    FitsTypeMismatch = 201,
    FitsSyntaxError = 202,
    FitsNoMemory = 202,
    FitsRealTypeMismatch = 203,
    FitsStringTooLong = 204,
    // A screen plot drawn into memory only: no display could be used (the
    // text gives the reason).
    WindowOffScreen = 205,
};

PlotState *jqqlev(int min, int max, const char *name);
PlotState *chkini(const char *name);

// The routine name of the messages, kept while a routine calls public
// routines on its own behalf (their guards name themselves) and given back
// at the end of the scope, so that the caller's later messages name it.
class RoutineNameKept {
public:
    explicit RoutineNameKept(PlotState *s);
    ~RoutineNameKept();
    RoutineNameKept(const RoutineNameKept &) = delete;
    RoutineNameKept &operator=(const RoutineNameKept &) = delete;

private:
    PlotState *s_;
    char name_[9];
};

// 0 when min <= v and (v <= max or max < min); else warning 2 with v, 1.
[[nodiscard]] int jqqval(PlotState *s, int v, int min, int max);
// 1-based index of keyword (first four characters, upper-cased, blank
// padded) in a "+"-joined list of n four-character entries; 0 and warning 2
// with the keyword when it is not there.
[[nodiscard]] int jqqind(PlotState *s, const char *list, int n, const char *keyword);
// true when the first four characters of keyword, upper-cased, are want
// (four characters); else warning 2 with the keyword.
[[nodiscard]] bool vx_option_key(PlotState *s, const char *keyword, const char *want);
// 0 for a valid calendar date, else 1 after one warning 2.
[[nodiscard]] int jqqdat(PlotState *s, int day, int month, int year);

// Text of message n: the fixed table for 1..58, " " for 0 and 59..100 and
// negative n, the last qqserr text for n >= 101.
const char *errmes(PlotState *s, int n);
void qqserr(PlotState *s, const char *text);
void warnin(PlotState *s, int n);
void qqerror(PlotState *s, int n, const char *text);
void warni1(PlotState *s, int n, int v);
void warnc1(PlotState *s, int n, const char *v);
// The same by name.
inline const char *errmes(PlotState *s, Warning w) { return errmes(s, static_cast<int>(w)); }
inline void warnin(PlotState *s, Warning w) { warnin(s, static_cast<int>(w)); }
inline void qqerror(PlotState *s, Warning w, const char *text) { qqerror(s, static_cast<int>(w), text); }
inline void warni1(PlotState *s, Warning w, int v) { warni1(s, static_cast<int>(w), v); }
inline void warnc1(PlotState *s, Warning w, const char *v) { warnc1(s, static_cast<int>(w), v); }
// Warning n with text as qqerror prints it, and under it the line detail,
// indented and not cut (a reason that names a long path). Counted as one
// warning.
void vx_detailed_warning(PlotState *s, int n, const char *text, const char *detail);
inline void vx_detailed_warning(PlotState *s, Warning w, const char *text, const char *detail)
{
    vx_detailed_warning(s, static_cast<int>(w), text, detail);
}
// Warning n as warnin prints it (for 101 and up with the text in
// msg_custom_text), and under it a line with the file's name and the
// reason: the system's text for error (an error number above 0), else
// reason (null: none). Counted as one warning.
void vx_file_warning(PlotState *s, int n, const char *name, int error, const char *reason = nullptr);
inline void vx_file_warning(PlotState *s, Warning w, const char *name, int error, const char *reason = nullptr)
{
    vx_file_warning(s, static_cast<int>(w), name, error, reason);
}
// text on the message stream (the open error file, a stream of unit, or
// standard output).
void qqprint(PlotState *s, const char *text);
// text on out, at once. A message that the open error file cannot take
// (a full disk, the file-size limit) goes to standard error instead, and
// the first such message of the file with a line that names the error file
// and the system's reason.
void vx_print_message(PlotState *s, FILE *out, const char *text);
void qqerrfil(PlotState *s);

#endif
