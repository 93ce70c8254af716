#pragma once
// The geometry behind colliders traced from a picture: find the outlines of
// the opaque part of an alpha mask, simplify them, and cut the shape they
// enclose into convex pieces small enough for the physics engine (at most
// eight corners each). Plain functions on plain data, so each step can be
// checked on small hand-made masks.
//
// Coordinates are mask pixels with the origin at the mask's bottom-left
// corner and y up: pixel (x, y) covers [x, x+1] x [y, y+1]. The mask itself
// is stored as a picture is, top row first.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine::outline {

using Polygon = std::vector<glm::vec2>;

struct AlphaMask {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> alpha;  // width * height values, top row first

  // Whether pixel (x, y) (y up) is at least `threshold` opaque; outside the
  // mask is empty.
  bool Solid(int x, int y, std::uint8_t threshold) const;
};

// Closed outlines along the pixel edges of the solid region. Outer
// boundaries run counter-clockwise, the boundaries of holes clockwise;
// pixels that touch only at a corner get separate outlines, so no outline
// ever touches itself. Straight runs are merged (corners only).
std::vector<Polygon> Trace(const AlphaMask& mask, std::uint8_t threshold);

// Douglas-Peucker on a closed outline: keeps the corners that stand further
// than `tolerance` from the simplified line. An outline that collapses below
// three corners comes back empty.
Polygon Simplify(const Polygon& outline, float tolerance);

// Positive for counter-clockwise outlines.
float SignedArea(const Polygon& polygon);
// Counter-clockwise and convex; straight angles are allowed.
bool IsConvex(const Polygon& polygon);
// Even-odd point-in-polygon test.
bool Contains(const Polygon& polygon, glm::vec2 point);
// Corners that are not on a straight line through their neighbours.
Polygon WithoutStraightCorners(const Polygon& polygon);

// Cuts the region the outlines enclose (as Trace returns them: outer
// boundaries counter-clockwise, holes clockwise) into convex
// counter-clockwise pieces of at most `maxVertices` corners: holes are
// bridged into their outer boundary, the result is cut into triangles by ear
// clipping, and neighbouring triangles are merged while the union stays
// convex and small enough.
std::vector<Polygon> ConvexPieces(const std::vector<Polygon>& outlines, int maxVertices = 8);

struct TraceOptions {
  std::uint8_t threshold = 128;  // alpha at or above this is solid
  float tolerance = 1.5f;        // simplification, in pixels
  float minArea = 2.0f;          // outlines enclosing less (pixels²) are dropped
  int maxVertices = 8;
};

// Trace, simplify and cut in one go.
std::vector<Polygon> ShapeFromMask(const AlphaMask& mask, const TraceOptions& options = {});

}  // namespace engine::outline
