#include "engine/Outline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <list>

namespace engine::outline {
namespace {

constexpr float epsilon = 1e-5f;

float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }
float Turn(glm::vec2 a, glm::vec2 b, glm::vec2 c) { return Cross(b - a, c - b); }

float DistanceToSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  glm::vec2 ab = b - a;
  float len2 = glm::dot(ab, ab);
  if (len2 <= 0.0f) return glm::length(p - a);
  float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
  return glm::length(p - (a + ab * t));
}

// Inclusive of the edges, so a corner lying on the would-be ear's edge
// blocks it.
bool InTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  float d1 = Cross(b - a, p - a);
  float d2 = Cross(c - b, p - b);
  float d3 = Cross(a - c, p - c);
  return d1 >= -epsilon && d2 >= -epsilon && d3 >= -epsilon;
}

// Proper crossing of two segments (touching at an end point does not count).
bool SegmentsCross(glm::vec2 p1, glm::vec2 p2, glm::vec2 q1, glm::vec2 q2) {
  float d1 = Cross(p2 - p1, q1 - p1);
  float d2 = Cross(p2 - p1, q2 - p1);
  float d3 = Cross(q2 - q1, p1 - q1);
  float d4 = Cross(q2 - q1, p2 - q1);
  return ((d1 > epsilon && d2 < -epsilon) || (d1 < -epsilon && d2 > epsilon)) &&
         ((d3 > epsilon && d4 < -epsilon) || (d3 < -epsilon && d4 > epsilon));
}

// ---- holes ----

// Whether the segment from `m` to `p` runs inside the shape without crossing
// any boundary, so it can serve as a bridge.
bool BridgeIsClear(glm::vec2 m, glm::vec2 p, const Polygon& outer, const std::vector<Polygon>& holes) {
  auto crossesAny = [&](const Polygon& poly) {
    for (std::size_t i = 0; i < poly.size(); ++i) {
      glm::vec2 a = poly[i];
      glm::vec2 b = poly[(i + 1) % poly.size()];
      if (a == m || b == m || a == p || b == p) continue;
      if (SegmentsCross(m, p, a, b)) return true;
    }
    return false;
  };
  if (crossesAny(outer)) return false;
  for (const auto& hole : holes)
    if (crossesAny(hole)) return false;
  glm::vec2 mid = (m + p) * 0.5f;
  if (!Contains(outer, mid)) return false;
  for (const auto& hole : holes)
    if (Contains(hole, mid)) return false;
  return true;
}

// Joins each hole to the outer boundary by a zero-width slit, so the shape
// becomes one outline that ear clipping can cut. The slit repeats two
// corners; the clipping copes with that.
Polygon BridgeHoles(Polygon outer, std::vector<Polygon> holes) {
  // Rightmost holes first, as the classic method does: each bridge then
  // has fewer holes in its way.
  auto rightmost = [](const Polygon& hole) {
    return static_cast<std::size_t>(std::max_element(hole.begin(), hole.end(), [](glm::vec2 a, glm::vec2 b) {
                                      return a.x < b.x || (a.x == b.x && a.y < b.y);
                                    }) -
                                    hole.begin());
  };
  std::sort(holes.begin(), holes.end(),
            [&](const Polygon& a, const Polygon& b) { return a[rightmost(a)].x > b[rightmost(b)].x; });
  while (!holes.empty()) {
    Polygon hole = holes.front();
    holes.erase(holes.begin());
    std::size_t mi = rightmost(hole);
    glm::vec2 m = hole[mi];
    std::vector<std::size_t> order(outer.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return glm::distance(outer[a], m) < glm::distance(outer[b], m);
    });
    std::vector<Polygon> others = holes;
    others.push_back(hole);
    std::size_t pi = outer.size();
    for (std::size_t candidate : order)
      if (BridgeIsClear(m, outer[candidate], outer, others)) {
        pi = candidate;
        break;
      }
    // A hole that no straight bridge reaches (only in badly broken
    // outlines) is filled in rather than lost with its surroundings.
    if (pi == outer.size()) continue;
    Polygon joined(outer.begin(), outer.begin() + static_cast<std::ptrdiff_t>(pi) + 1);
    for (std::size_t k = 0; k <= hole.size(); ++k) joined.push_back(hole[(mi + k) % hole.size()]);
    joined.push_back(outer[pi]);
    joined.insert(joined.end(), outer.begin() + static_cast<std::ptrdiff_t>(pi) + 1, outer.end());
    outer = std::move(joined);
  }
  return outer;
}

// ---- triangles ----

using Piece = std::vector<int>;  // corner indices into the bridged outline

std::vector<Piece> EarClip(const Polygon& points) {
  std::vector<Piece> triangles;
  std::list<int> ring;
  for (int i = 0; i < static_cast<int>(points.size()); ++i) ring.push_back(i);
  auto next = [&](std::list<int>::iterator it) { return ++it == ring.end() ? ring.begin() : it; };
  auto prev = [&](std::list<int>::iterator it) { return it == ring.begin() ? std::prev(ring.end()) : std::prev(it); };

  auto isEar = [&](std::list<int>::iterator it) {
    glm::vec2 a = points[static_cast<std::size_t>(*prev(it))];
    glm::vec2 b = points[static_cast<std::size_t>(*it)];
    glm::vec2 c = points[static_cast<std::size_t>(*next(it))];
    if (Turn(a, b, c) <= epsilon) return false;
    for (int index : ring) {
      glm::vec2 p = points[static_cast<std::size_t>(index)];
      if (p == a || p == b || p == c) continue;
      if (InTriangle(p, a, b, c)) return false;
    }
    return true;
  };

  auto it = ring.begin();
  std::size_t sinceLastCut = 0;
  while (ring.size() > 3) {
    auto before = prev(it);
    auto after = next(it);
    glm::vec2 a = points[static_cast<std::size_t>(*before)];
    glm::vec2 b = points[static_cast<std::size_t>(*it)];
    glm::vec2 c = points[static_cast<std::size_t>(*after)];
    float turn = Turn(a, b, c);
    bool flat = std::abs(turn) <= epsilon && glm::dot(b - a, c - b) >= 0.0f;
    bool spike = std::abs(turn) <= epsilon && !flat;
    if (flat || spike || a == b || b == c) {
      // A corner on a straight line, or a slit doubling back on itself:
      // it encloses nothing, drop it.
      it = ring.erase(it);
      if (it == ring.end()) it = ring.begin();
      sinceLastCut = 0;
      continue;
    }
    if (isEar(it)) {
      triangles.push_back({*before, *it, *after});
      it = ring.erase(it);
      if (it == ring.end()) it = ring.begin();
      sinceLastCut = 0;
      continue;
    }
    it = after;
    if (++sinceLastCut > ring.size()) {
      // No ear left: the outline crosses itself somewhere (simplification
      // of a very thin part). Cut the sharpest convex corner anyway, so the
      // rest of the shape still gets pieces.
      auto best = ring.end();
      float bestTurn = epsilon;
      for (auto cand = ring.begin(); cand != ring.end(); ++cand) {
        float t = Turn(points[static_cast<std::size_t>(*prev(cand))], points[static_cast<std::size_t>(*cand)],
                       points[static_cast<std::size_t>(*next(cand))]);
        if (t > bestTurn) {
          bestTurn = t;
          best = cand;
        }
      }
      if (best == ring.end()) return triangles;
      triangles.push_back({*prev(best), *best, *next(best)});
      it = ring.erase(best);
      if (it == ring.end()) it = ring.begin();
      sinceLastCut = 0;
    }
  }
  if (ring.size() == 3) {
    auto first = ring.begin();
    Piece last{*first, *std::next(first), *std::next(first, 2)};
    if (Turn(points[static_cast<std::size_t>(last[0])], points[static_cast<std::size_t>(last[1])],
             points[static_cast<std::size_t>(last[2])]) > epsilon)
      triangles.push_back(last);
  }
  return triangles;
}

// ---- merging ----

Polygon Corners(const Piece& piece, const Polygon& points) {
  Polygon out;
  out.reserve(piece.size());
  for (int index : piece) out.push_back(points[static_cast<std::size_t>(index)]);
  return out;
}

// The union of two pieces that share the edge a->b (in `first`) and b->a
// (in `second`), as one corner list.
Piece Join(const Piece& first, const Piece& second, std::size_t firstAt, std::size_t secondAt) {
  // first[firstAt] = a, first[firstAt + 1] = b; second[secondAt] = b,
  // second[secondAt + 1] = a. Walk first from b round to a, then second
  // from after a round to before b.
  Piece out;
  std::size_t n = first.size();
  std::size_t m = second.size();
  for (std::size_t k = 0; k < n; ++k) out.push_back(first[(firstAt + 1 + k) % n]);
  for (std::size_t k = 2; k < m; ++k) out.push_back(second[(secondAt + k) % m]);
  return out;
}

bool FindSharedEdge(const Piece& first, const Piece& second, std::size_t& firstAt, std::size_t& secondAt) {
  for (std::size_t i = 0; i < first.size(); ++i) {
    int a = first[i];
    int b = first[(i + 1) % first.size()];
    for (std::size_t j = 0; j < second.size(); ++j)
      if (second[j] == b && second[(j + 1) % second.size()] == a) {
        firstAt = i;
        secondAt = j;
        return true;
      }
  }
  return false;
}

void MergeConvex(std::vector<Piece>& pieces, const Polygon& points, int maxVertices) {
  bool merged = true;
  while (merged) {
    merged = false;
    for (std::size_t i = 0; i < pieces.size() && !merged; ++i)
      for (std::size_t j = i + 1; j < pieces.size() && !merged; ++j) {
        std::size_t fa = 0;
        std::size_t sa = 0;
        if (!FindSharedEdge(pieces[i], pieces[j], fa, sa)) continue;
        Piece joined = Join(pieces[i], pieces[j], fa, sa);
        Polygon corners = Corners(joined, points);
        if (!IsConvex(corners)) continue;
        if (static_cast<int>(WithoutStraightCorners(corners).size()) > maxVertices) continue;
        pieces[i] = std::move(joined);
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(j));
        merged = true;
      }
  }
}

}  // namespace

bool AlphaMask::Solid(int x, int y, std::uint8_t threshold) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  int row = height - 1 - y;
  return alpha[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] >=
         threshold;
}

std::vector<Polygon> Trace(const AlphaMask& mask, std::uint8_t threshold) {
  // Every pixel edge between solid and empty becomes a directed edge with
  // the solid side on its left; linking them head to tail gives the
  // outlines. A grid corner has at most two edges leaving it (where two
  // solid pixels meet only diagonally); taking the left turn there keeps
  // such pixels apart.
  const int w = mask.width;
  const int h = mask.height;
  struct Edge {
    glm::ivec2 from;
    glm::ivec2 to;
    bool used = false;
  };
  std::vector<Edge> edges;
  auto vertexIndex = [w](glm::ivec2 v) { return static_cast<std::size_t>(v.y) * static_cast<std::size_t>(w + 1) + static_cast<std::size_t>(v.x); };
  std::vector<std::array<int, 2>> leaving(static_cast<std::size_t>(w + 1) * static_cast<std::size_t>(h + 1), {-1, -1});
  auto add = [&](glm::ivec2 from, glm::ivec2 to) {
    auto& slots = leaving[vertexIndex(from)];
    slots[slots[0] < 0 ? 0 : 1] = static_cast<int>(edges.size());
    edges.push_back({from, to});
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!mask.Solid(x, y, threshold)) continue;
      if (!mask.Solid(x, y - 1, threshold)) add({x, y}, {x + 1, y});
      if (!mask.Solid(x + 1, y, threshold)) add({x + 1, y}, {x + 1, y + 1});
      if (!mask.Solid(x, y + 1, threshold)) add({x + 1, y + 1}, {x, y + 1});
      if (!mask.Solid(x - 1, y, threshold)) add({x, y + 1}, {x, y});
    }

  std::vector<Polygon> outlines;
  for (std::size_t start = 0; start < edges.size(); ++start) {
    if (edges[start].used) continue;
    Polygon loop;
    int current = static_cast<int>(start);
    while (current >= 0 && !edges[static_cast<std::size_t>(current)].used) {
      Edge& e = edges[static_cast<std::size_t>(current)];
      e.used = true;
      loop.emplace_back(e.from);
      const auto& slots = leaving[vertexIndex(e.to)];
      int chosen = slots[0];
      if (slots[1] >= 0) {
        glm::ivec2 in = e.to - e.from;
        glm::ivec2 out0 = edges[static_cast<std::size_t>(slots[0])].to - e.to;
        chosen = in.x * out0.y - in.y * out0.x > 0 ? slots[0] : slots[1];
      }
      current = chosen;
    }
    Polygon corners = WithoutStraightCorners(loop);
    if (corners.size() >= 3) outlines.push_back(std::move(corners));
  }
  return outlines;
}

Polygon WithoutStraightCorners(const Polygon& polygon) {
  Polygon out;
  std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i) {
    glm::vec2 a = polygon[(i + n - 1) % n];
    glm::vec2 b = polygon[i];
    glm::vec2 c = polygon[(i + 1) % n];
    if (std::abs(Turn(a, b, c)) <= epsilon && glm::dot(b - a, c - b) > 0.0f) continue;
    out.push_back(b);
  }
  return out;
}

Polygon Simplify(const Polygon& outline, float tolerance) {
  std::size_t n = outline.size();
  if (n < 4) return n == 3 ? outline : Polygon{};
  // Split the closed outline at its first corner and the corner furthest
  // from it, then simplify both halves as open lines.
  std::size_t far = 0;
  float best = -1.0f;
  for (std::size_t i = 1; i < n; ++i)
    if (float d = glm::distance(outline[0], outline[i]); d > best) {
      best = d;
      far = i;
    }
  std::vector<bool> keep(n, false);
  keep[0] = keep[far] = true;
  std::vector<std::pair<std::size_t, std::size_t>> stack{{0, far}, {far, n}};
  while (!stack.empty()) {
    auto [a, b] = stack.back();
    stack.pop_back();
    glm::vec2 pa = outline[a % n];
    glm::vec2 pb = outline[b % n];
    float worst = 0.0f;
    std::size_t at = a;
    for (std::size_t i = a + 1; i < b; ++i)
      if (float d = DistanceToSegment(outline[i], pa, pb); d > worst) {
        worst = d;
        at = i;
      }
    if (worst > tolerance) {
      keep[at] = true;
      stack.push_back({a, at});
      stack.push_back({at, b});
    }
  }
  Polygon out;
  for (std::size_t i = 0; i < n; ++i)
    if (keep[i]) out.push_back(outline[i]);
  out = WithoutStraightCorners(out);
  if (out.size() < 3 || std::abs(SignedArea(out)) <= epsilon) return {};
  return out;
}

float SignedArea(const Polygon& polygon) {
  float twice = 0.0f;
  for (std::size_t i = 0; i < polygon.size(); ++i) twice += Cross(polygon[i], polygon[(i + 1) % polygon.size()]);
  return twice * 0.5f;
}

bool IsConvex(const Polygon& polygon) {
  if (polygon.size() < 3) return false;
  std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i)
    if (Turn(polygon[i], polygon[(i + 1) % n], polygon[(i + 2) % n]) < -epsilon) return false;
  return SignedArea(polygon) > epsilon;
}

bool Contains(const Polygon& polygon, glm::vec2 point) {
  bool inside = false;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    glm::vec2 a = polygon[i];
    glm::vec2 b = polygon[j];
    if ((a.y > point.y) != (b.y > point.y) && point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}

std::vector<Polygon> ConvexPieces(const std::vector<Polygon>& outlines, int maxVertices) {
  maxVertices = std::max(3, maxVertices);
  std::vector<const Polygon*> outers;
  std::vector<const Polygon*> holes;
  for (const auto& outline : outlines) {
    float area = SignedArea(outline);
    if (area > epsilon)
      outers.push_back(&outline);
    else if (area < -epsilon)
      holes.push_back(&outline);
  }
  // Each hole belongs to the smallest outer boundary around one of its
  // corners (a corner, not its middle: an island may sit inside the hole).
  std::vector<std::vector<Polygon>> holesOf(outers.size());
  for (const Polygon* hole : holes) {
    std::size_t owner = outers.size();
    float ownerArea = std::numeric_limits<float>::max();
    float holeArea = -SignedArea(*hole);
    for (std::size_t i = 0; i < outers.size(); ++i) {
      float area = SignedArea(*outers[i]);
      if (area <= holeArea || area >= ownerArea) continue;
      glm::vec2 probe = (*hole)[0];
      if (Contains(*outers[i], probe)) {
        owner = i;
        ownerArea = area;
      }
    }
    if (owner < outers.size()) holesOf[owner].push_back(*hole);
  }

  std::vector<Polygon> pieces;
  for (std::size_t i = 0; i < outers.size(); ++i) {
    Polygon bridged = BridgeHoles(*outers[i], holesOf[i]);
    std::vector<Piece> triangles = EarClip(bridged);
    MergeConvex(triangles, bridged, maxVertices);
    for (const Piece& piece : triangles) {
      Polygon corners = WithoutStraightCorners(Corners(piece, bridged));
      if (corners.size() >= 3 && SignedArea(corners) > epsilon) pieces.push_back(std::move(corners));
    }
  }
  return pieces;
}

std::vector<Polygon> ShapeFromMask(const AlphaMask& mask, const TraceOptions& options) {
  std::vector<Polygon> outlines;
  for (const Polygon& traced : Trace(mask, options.threshold)) {
    Polygon simple = Simplify(traced, options.tolerance);
    if (simple.size() >= 3 && std::abs(SignedArea(simple)) >= options.minArea) outlines.push_back(std::move(simple));
  }
  return ConvexPieces(outlines, options.maxVertices);
}

}  // namespace engine::outline
