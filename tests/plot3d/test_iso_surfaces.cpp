// Iso-surfaces: the marching-cubes case tables, case by case.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

#include "plot3d/iso_surfaces.h"

namespace {

// The corners of the six faces of a cell.
const int kFaces[6][4] = {{0, 3, 4, 7}, {1, 2, 5, 6}, {0, 1, 4, 5}, {2, 3, 6, 7}, {0, 1, 2, 3}, {4, 5, 6, 7}};

bool on_face(int edge, const int face[4])
{
    int ends = 0;
    for (int k = 0; k < 4; ++k)
        ends += (face[k] == kIsoEdgeCorners[edge - 1][0]) + (face[k] == kIsoEdgeCorners[edge - 1][1]);
    return ends == 2;
}

// Every case of the eight corners, the upper half through its complement:
// the triangles use each edge whose corners lie on both sides of the level
// and no other, their number is that of the class, and together they form
// a patch whose open border runs along the cell's faces, joining the
// crossings of each face in pairs.
TEST(IsoSurfaces, CaseTablesCutEveryCellIntoAClosedPatch)
{
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        const uint8_t *entry = itrray[c < 128 ? c : 255 - c];
        ASSERT_LT(entry[0], 15);
        const int triangles = ntrray[entry[0]];
        std::set<int> crossing;
        for (int e = 1; e <= 12; ++e) {
            const bool a = (c >> kIsoEdgeCorners[e - 1][0]) & 1, b = (c >> kIsoEdgeCorners[e - 1][1]) & 1;
            if (a != b) crossing.insert(e);
        }
        std::set<int> used;
        std::map<std::pair<int, int>, int> sides;
        for (int t = 0; t < triangles; ++t) {
            const uint8_t *v = entry + 1 + 3 * t;
            ASSERT_TRUE(v[0] != v[1] && v[1] != v[2] && v[0] != v[2]) << "triangle " << t;
            for (int k = 0; k < 3; ++k) {
                used.insert(v[k]);
                const int a = v[k], b = v[(k + 1) % 3];
                ++sides[{std::min(a, b), std::max(a, b)}];
            }
        }
        for (int k = 1 + 3 * triangles; k < 13; ++k) EXPECT_EQ(entry[k], 0) << "place " << k;
        EXPECT_EQ(used, crossing);
        // The open border: sides of one triangle only.
        std::map<int, int> degree;
        std::map<int, std::map<int, int>> per_face;  // face -> crossing -> border sides there
        for (const auto &[side, count] : sides) {
            ASSERT_LE(count, 2) << side.first << "-" << side.second;
            if (count == 2) continue;
            int face = -1;
            for (int f = 0; f < 6; ++f)
                if (on_face(side.first, kFaces[f]) && on_face(side.second, kFaces[f])) face = f;
            ASSERT_GE(face, 0) << "border side " << side.first << "-" << side.second << " inside the cell";
            ++degree[side.first];
            ++degree[side.second];
            ++per_face[face][side.first];
            ++per_face[face][side.second];
        }
        for (int e : crossing) EXPECT_EQ(degree[e], 2) << "edge " << e;
        for (int f = 0; f < 6; ++f)
            for (int e : crossing) {
                if (on_face(e, kFaces[f])) EXPECT_EQ(per_face[f][e], 1) << "face " << f << " edge " << e;
            }
    }
}

} // namespace
