// Units and conversion constants.
//
// Lengths on paper are kept in base units of a tenth of a millimetre (the
// page sizes, the paper of PostScript and PDF); a plot unit is
// page_unit_factor base units. The writers convert to the units of their
// formats with these constants only.
#ifndef VEXLAR_KERNEL_UNITS_H
#define VEXLAR_KERNEL_UNITS_H

// Points (1/72 inch) and tenths of a millimetre per inch.
constexpr double kPointsPerInch = 72.0;
constexpr double kTenthsPerInch = 254.0;
// Points per tenth of a millimetre: the unit of PDF and IPE.
constexpr double kPointsPerTenth = kPointsPerInch / kTenthsPerInch;
// Points per twentieth of a millimetre: the "cm" unit of the PostScript
// prolog and of the PostScript and PDF raster pages.
constexpr double kPointsPerTwentieth = 0.1417322835;
// The PostScript font size of a text height of one tenth of a millimetre
// (72 / 254 to eight digits).
constexpr double kFontSizePerTenth = 0.28346458;
// WMF logical units (twips, 1/1440 inch) per tenth of a millimetre, in
// single precision.
constexpr double kTwipsPerTenth = 5.6692914962768555;

// Base units per plot unit of units() "CM  +INCH+POIN+TWIP": 1, 2.54,
// 0.352778 and 0.176389, stored from single precision.
constexpr double kUnitFactors[4] = {
    1.0,
    static_cast<double>(2.54f),
    static_cast<double>(0.352778f),
    static_cast<double>(0.176389f),
};

#endif
