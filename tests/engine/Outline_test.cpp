// Tracing, simplifying and cutting alpha masks into convex pieces.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Outline.h"

namespace {

using engine::outline::AlphaMask;
using engine::outline::Polygon;

// '#' is solid, anything else empty; the first row is the top of the mask.
AlphaMask Mask(const std::vector<std::string>& rows) {
  AlphaMask mask;
  mask.height = static_cast<int>(rows.size());
  mask.width = static_cast<int>(rows.front().size());
  for (const auto& row : rows)
    for (char c : row) mask.alpha.push_back(c == '#' ? 255 : 0);
  return mask;
}

AlphaMask Disc(int size, float radius) {
  AlphaMask mask;
  mask.width = mask.height = size;
  float c = size * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float dx = x + 0.5f - c;
      float dy = y + 0.5f - c;
      mask.alpha.push_back(std::sqrt(dx * dx + dy * dy) <= radius ? 255 : 0);
    }
  return mask;
}

bool Covered(const std::vector<Polygon>& pieces, glm::vec2 p) {
  for (const auto& piece : pieces)
    if (engine::outline::Contains(piece, p)) return true;
  return false;
}

struct Coverage {
  int solid = 0;
  int solidCovered = 0;
  int emptyCovered = 0;
};

Coverage Measure(const AlphaMask& mask, const std::vector<Polygon>& pieces) {
  Coverage c;
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x) {
      bool covered = Covered(pieces, {x + 0.5f, y + 0.5f});
      if (mask.Solid(x, y, 128)) {
        ++c.solid;
        c.solidCovered += covered;
      } else {
        c.emptyCovered += covered;
      }
    }
  return c;
}

struct MaskCase {
  const char* name;
  std::vector<std::string> rows;
  int outlines;  // as traced
  int holes;
};

void PrintTo(const MaskCase& c, std::ostream* out) { *out << c.name; }


class OutlineShapes : public ::testing::TestWithParam<MaskCase> {};

// Masks made of straight runs of whole pixels have no staircases to smooth;
// simplified below a pixel they keep every corner, so their pieces must
// cover exactly the solid pixels.
TEST_P(OutlineShapes, PiecesAreSmallConvexAndCoverExactlyTheSolidPixels) {
  const MaskCase& c = GetParam();
  AlphaMask mask = Mask(c.rows);

  auto outlines = engine::outline::Trace(mask, 128);
  ASSERT_EQ(static_cast<int>(outlines.size()), c.outlines);
  int holes = 0;
  for (const auto& o : outlines) holes += engine::outline::SignedArea(o) < 0.0f;
  EXPECT_EQ(holes, c.holes) << "holes run clockwise, outer boundaries counter-clockwise";

  engine::outline::TraceOptions options;
  options.tolerance = 0.5f;
  auto pieces = engine::outline::ShapeFromMask(mask, options);
  ASSERT_FALSE(pieces.empty());
  float area = 0.0f;
  for (const auto& piece : pieces) {
    EXPECT_TRUE(engine::outline::IsConvex(piece));
    EXPECT_GE(piece.size(), 3u);
    EXPECT_LE(piece.size(), 8u);
    area += engine::outline::SignedArea(piece);
  }
  Coverage cover = Measure(mask, pieces);
  EXPECT_EQ(cover.solidCovered, cover.solid);
  EXPECT_EQ(cover.emptyCovered, 0);
  // No two pieces overlap: together they are exactly as big as the shape.
  EXPECT_NEAR(area, static_cast<float>(cover.solid), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, OutlineShapes,
    ::testing::Values(
        MaskCase{"Square", {"......", ".####.", ".####.", ".####.", ".####.", "......"}, 1, 0},
        MaskCase{"LShape", {"##....", "##....", "##....", "##....", "######", "######"}, 1, 0},
        MaskCase{"Ring", {"########", "########", "##....##", "##....##", "##....##", "##....##", "########", "########"},
                 2, 1},
        MaskCase{"TwoBlobs", {"###.....", "###.....", "###.....", "........", ".....###", ".....###"}, 2, 0},
        MaskCase{"CornerTouch", {"##..", "##..", "..##", "..##"}, 2, 0},
        MaskCase{"RingWithIsland",
                 {"##########", "##########", "##......##", "##..##..##", "##..##..##", "##......##", "##########",
                  "##########"},
                 3, 1},
        MaskCase{"Plus", {"..##..", "..##..", "######", "######", "..##..", "..##.."}, 1, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Outline, ARoundShapeIsFollowedClosely) {
  AlphaMask disc = Disc(48, 20.0f);
  auto pieces = engine::outline::ShapeFromMask(disc);
  for (const auto& piece : pieces) {
    EXPECT_TRUE(engine::outline::IsConvex(piece));
    EXPECT_LE(piece.size(), 8u);
  }
  Coverage cover = Measure(disc, pieces);
  // Simplification may cut a staircase either way, by up to its tolerance
  // (one and a half pixels): a few per cent of a disc this small.
  EXPECT_GE(cover.solidCovered, cover.solid * 95 / 100);
  EXPECT_LE(cover.emptyCovered, cover.solid * 3 / 100);
  // A disc is a few pieces, not a pile of triangles.
  EXPECT_LE(pieces.size(), 12u);
}

TEST(Outline, SimplifyDropsStaircasesButKeepsRealCorners) {
  AlphaMask stairs = Mask({".......#", "......##", ".....###", "....####", "...#####", "..######", ".#######", "########"});
  auto traced = engine::outline::Trace(stairs, 128);
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_GT(traced[0].size(), 10u);
  Polygon simple = engine::outline::Simplify(traced[0], 1.0f);
  EXPECT_EQ(simple.size(), 3u);
  EXPECT_NEAR(engine::outline::SignedArea(simple), 36.0f, 6.0f);
}

TEST(Outline, NothingSolidGivesNothing) {
  EXPECT_TRUE(engine::outline::ShapeFromMask(Mask({"....", "...."})).empty());
  // A lone pixel is below the smallest area worth a collider piece.
  EXPECT_TRUE(engine::outline::ShapeFromMask(Mask({"....", ".#..", "...."})).empty());
}

}  // namespace
