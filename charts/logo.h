// The Vexlar mark: its vector outline (qzmopl and its settings) and the
// logo images of zqtlogo.
#ifndef VEXLAR_CHARTS_LOGO_H
#define VEXLAR_CHARTS_LOGO_H

// The outline in its design square (y downwards): points 1-4 the corners,
// all 76 points the background, points 8-76 the lettering (both filled by
// the even-odd rule), and the lettering's closed sub-polygons below.
constexpr int kLogoPoints = 76;
constexpr int kLogoSquare = 52;
constexpr int kLogoLetteringFirst = 8;  // 1-based
constexpr int kLogoParts = 8;
constexpr int kLogoPartFirst[kLogoParts] = {8, 21, 28, 35, 44, 51, 65, 71};  // 1-based
constexpr int kLogoPartPoints[kLogoParts] = {12, 6, 4, 8, 4, 12, 4, 4};
extern const signed char kLogoOutline[kLogoPoints][2];

#endif
