// The user interface, drawn over the world by the overlay camera: every
// active canvas's tree in hierarchy order. Pictures are rasterised at the
// size they are drawn (panels and buttons sliced so their corners keep their
// shape), texts come from the renderer's cache of rendered lines and are
// tinted at draw time, so neither is redone while it does not change.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <SDL_ttf.h>

#include "engine/Button.h"
#include "engine/Screen.h"
#include "engine/Text.h"
#include "engine/World.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextureImage.h"
#include "engine/ui/UiRect.h"
#ifdef __EMSCRIPTEN__
#include "engine/web/PictureSize.h"
#endif

namespace engine {
namespace {

using ui::Rect;
using ui::UiRect;

SDL_Color ToSdlColor(const Color& c) {
  auto byte = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

Color Times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// From a point on the logical screen (y up) to the SDL target (y down): a
// pressed button shrinks what is in it about its centre, and the canvas's
// shake moves everything.
struct ScreenMap {
  glm::vec2 centre{0.0f};
  float scale = 1.0f;
  glm::vec2 offset{0.0f};

  SDL_FPoint operator()(glm::vec2 p) const {
    glm::vec2 q = centre + (p - centre) * scale + offset;
    return {q.x, static_cast<float>(Screen::height) - q.y};
  }
};

ScreenMap MapOf(const Component& element) {
  ScreenMap map;
  bool pressed = false;
  for (Transform* t = &element.transform(); t; t = t->parent()) {
    GameObject& o = t->gameObject();
    if (auto* button = o.GetComponent<Button>(); button && button->isPressed() && !pressed)
      if (auto* rt = o.GetComponent<UiRect>()) {
        map.centre = rt->ScreenRect().center();
        map.scale = button->pressedScale;
        pressed = true;
      }
    if (auto* canvas = o.GetComponent<ui::Canvas>()) {
      map.offset = canvas->ShakeOffset();
      break;
    }
  }
  return map;
}

// A button darkens its target graphic while pressed and greys it while it
// cannot be tapped.
Color TintOf(const Graphic& graphic) {
  for (Transform* t = &graphic.transform(); t; t = t->parent()) {
    auto* button = t->gameObject().GetComponent<Button>();
    if (!button || button->TargetGraphic() != &graphic) continue;
    if (!button->interactable) return button->disabledTint;
    if (button->isPressed()) return button->pressedTint;
    return Color::White();
  }
  return Color::White();
}

int Quantize(float pixels) { return std::max(4, static_cast<int>(std::ceil(pixels / 4.0f)) * 4); }

SDL_Texture* Smooth(SDL_Texture* texture) {
  // The logical screen is scaled into the window; linear filtering keeps
  // edges and letters clean at any window size.
  if (texture) SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  return texture;
}

bool NaturalSize(SdlRenderer& renderer, const std::string& path, int& w, int& h) {
#ifdef __EMSCRIPTEN__
  if (DeclaredPictureSize(path, w, h)) return true;
#endif
  SDL_Texture* natural = renderer.PictureTexture(path, 0, 0);
  return natural && renderer.TextureSize(natural, w, h) && w > 0 && h > 0;
}

// A grid of quads: xs and ys are the local edges, us and vs their texture
// coordinates, all mapped through the element's transform and the screen map.
void DrawGrid(SdlRenderer& renderer, SDL_Texture* texture, const glm::mat4& m, const ScreenMap& map,
              const std::vector<float>& xs, const std::vector<float>& ys, const std::vector<float>& us,
              const std::vector<float>& vs, SDL_Color tint) {
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  const int columns = static_cast<int>(xs.size());
  for (std::size_t j = 0; j < ys.size(); ++j)
    for (std::size_t i = 0; i < xs.size(); ++i) {
      glm::vec2 p(m * glm::vec4(xs[i], ys[j], 0.0f, 1.0f));
      vertices.push_back({map(p), tint, {us[i], vs[j]}});
    }
  for (int j = 0; j + 1 < static_cast<int>(ys.size()); ++j)
    for (int i = 0; i + 1 < columns; ++i) {
      if (xs[static_cast<std::size_t>(i + 1)] <= xs[static_cast<std::size_t>(i)] ||
          ys[static_cast<std::size_t>(j + 1)] <= ys[static_cast<std::size_t>(j)])
        continue;
      int a = j * columns + i;
      int b = a + 1;
      int c = a + columns + 1;
      int d = a + columns;
      indices.insert(indices.end(), {a, b, c, a, c, d});
    }
  if (indices.empty()) return;
  renderer.Geometry(texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                    static_cast<int>(indices.size()));
}

void DrawImage(SdlRenderer& renderer, const ui::Image& image) {
  auto* rt = image.gameObject().GetComponent<UiRect>();
  if (!rt) return;
  Color tint = Times(image.color, TintOf(image));
  if (tint.a <= 0.0f) return;
  Rect local = rt->rect();
  glm::vec3 scale = glm::abs(rt->transform().lossyScale());
  float pixelsW = local.width * scale.x;
  float pixelsH = local.height * scale.y;
  if (pixelsW < 0.5f || pixelsH < 0.5f) return;
  glm::mat4 m = rt->transform().LocalToWorldMatrix();
  ScreenMap map = MapOf(image);
  SDL_Color color = ToSdlColor(tint);

  if (image.sprite.empty()) {
    DrawGrid(renderer, nullptr, m, map, {local.x, local.xMax()}, {local.y, local.yMax()}, {0, 1}, {1, 0}, color);
    return;
  }
  int naturalW = 0;
  int naturalH = 0;
  if (!NaturalSize(renderer, image.sprite.path, naturalW, naturalH)) return;
  const glm::vec4& border = image.border;
  if (border != glm::vec4(0.0f)) {
    // Rasterised at sliceScale times its natural size (and the transform's
    // scale, for sharp edges); the border keeps that size, the middle takes
    // up the rest.
    float k = image.sliceScale;
    int w = std::max(1, static_cast<int>(std::lround(naturalW * k * scale.x)));
    int h = std::max(1, static_cast<int>(std::lround(naturalH * k * scale.y)));
    SDL_Texture* texture = Smooth(renderer.PictureTexture(image.sprite.path, w, h));
    if (!texture) return;
    // Border widths in local units, never more than half the rectangle.
    float left = std::min(border.x * k, local.width * 0.5f);
    float right = std::min(border.z * k, local.width * 0.5f);
    float bottom = std::min(border.y * k, local.height * 0.5f);
    float top = std::min(border.w * k, local.height * 0.5f);
    std::vector<float> xs{local.x, local.x + left, local.xMax() - right, local.xMax()};
    std::vector<float> ys{local.y, local.y + bottom, local.yMax() - top, local.yMax()};
    std::vector<float> us{0.0f, border.x / naturalW, 1.0f - border.z / naturalW, 1.0f};
    std::vector<float> vs{1.0f, 1.0f - border.y / naturalH, border.w / naturalH, 0.0f};
    DrawGrid(renderer, texture, m, map, xs, ys, us, vs, color);
    return;
  }
  if (image.preserveAspect) {
    float fit = std::min(local.width / naturalW, local.height / naturalH);
    glm::vec2 size(naturalW * fit, naturalH * fit);
    glm::vec2 centre = local.center();
    local = {centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, size.x, size.y};
  }
  SDL_Texture* texture =
      Smooth(renderer.PictureTexture(image.sprite.path, Quantize(local.width * scale.x), Quantize(local.height * scale.y)));
  if (!texture) return;
  DrawGrid(renderer, texture, m, map, {local.x, local.xMax()}, {local.y, local.yMax()}, {0, 1}, {1, 0}, color);
}

void DrawRawImage(SdlRenderer& renderer, const ui::TextureImage& raw) {
  auto* rt = raw.gameObject().GetComponent<UiRect>();
  const Rect& uv = raw.uvRect;
  if (!rt || raw.texture.empty() || uv.width <= 0.0f || uv.height <= 0.0f) return;
  Color tint = Times(raw.color, TintOf(raw));
  if (tint.a <= 0.0f) return;
  Rect local = rt->rect();
  glm::vec3 scale = glm::abs(rt->transform().lossyScale());
  float tileW = local.width / uv.width;
  float tileH = local.height / uv.height;
  if (tileW * scale.x < 1.0f || tileH * scale.y < 1.0f) return;
  SDL_Texture* texture =
      Smooth(renderer.PictureTexture(raw.texture.path, Quantize(tileW * scale.x), Quantize(tileH * scale.y)));
  if (!texture) return;
  glm::mat4 m = rt->transform().LocalToWorldMatrix();
  ScreenMap map = MapOf(raw);
  SDL_Color color = ToSdlColor(tint);
  // One quad per repeat of the texture (or part of one at the edges), all
  // in one call.
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  for (float u = std::floor(uv.x); u < uv.xMax(); u += 1.0f)
    for (float v = std::floor(uv.y); v < uv.yMax(); v += 1.0f) {
      float u0 = std::max(uv.x, u);
      float u1 = std::min(uv.xMax(), u + 1.0f);
      float v0 = std::max(uv.y, v);
      float v1 = std::min(uv.yMax(), v + 1.0f);
      if (u1 <= u0 || v1 <= v0) continue;
      float x0 = local.x + (u0 - uv.x) * tileW;
      float x1 = local.x + (u1 - uv.x) * tileW;
      float y0 = local.y + (v0 - uv.y) * tileH;
      float y1 = local.y + (v1 - uv.y) * tileH;
      auto at = [&](float x, float y) { return map(glm::vec2(m * glm::vec4(x, y, 0.0f, 1.0f))); };
      int base = static_cast<int>(vertices.size());
      vertices.push_back({at(x0, y0), color, {u0 - u, 1.0f - (v0 - v)}});
      vertices.push_back({at(x1, y0), color, {u1 - u, 1.0f - (v0 - v)}});
      vertices.push_back({at(x1, y1), color, {u1 - u, 1.0f - (v1 - v)}});
      vertices.push_back({at(x0, y1), color, {u0 - u, 1.0f - (v1 - v)}});
      indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  if (indices.empty()) return;
  renderer.Geometry(texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                    static_cast<int>(indices.size()));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

}  // namespace

void SdlRenderer::DrawUi(World& world) {
  for (ui::Canvas* canvas : world.FindComponents<ui::Canvas>()) {
    if (!canvas->Visible()) continue;
    // Parents before children, siblings in order: the same order the
    // canvas hit-tests in reverse.
    std::vector<GameObject*> stack{&canvas->gameObject()};
    while (!stack.empty()) {
      GameObject* object = stack.back();
      stack.pop_back();
      if (!object->activeSelf() || object->IsRemoving()) continue;
      for (const auto& component : object->Components()) {
        if (!component->enabled()) continue;
        if (auto* image = dynamic_cast<const ui::Image*>(component.get()))
          DrawImage(*this, *image);
        else if (auto* raw = dynamic_cast<const ui::TextureImage*>(component.get()))
          DrawRawImage(*this, *raw);
        else if (auto* text = dynamic_cast<const Text*>(component.get()))
          DrawText(*text);
      }
      const auto& children = object->transform().Children();
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
  }
}

void SdlRenderer::DrawText(const Text& text) {
  if (text.text.empty()) return;
  Color tint = Times(text.color, TintOf(text));
  if (tint.a <= 0.0f) return;
  auto* rt = text.gameObject().GetComponent<UiRect>();
  glm::vec3 scale = glm::abs(text.transform().lossyScale());
  glm::vec3 at = text.transform().position();
  Rect box = rt ? rt->ScreenRect() : Rect{at.x, at.y, 0.0f, 0.0f};
  int size = static_cast<int>(std::lround(text.fontSize * scale.y));
  if (size < 1) return;

  // Each line is rendered once (white, tinted when drawn) and kept by the
  // renderer; a line too wide for its box is fetched again at a smaller size.
  // A texture is used at once after it is fetched: the renderer may drop its
  // whole cache when fetching the next.
  std::vector<std::string> lines = Lines(text.text);
  auto widest = [&](int pixels) {
    int most = 0;
    for (const auto& line : lines) {
      int w = 0;
      int h = 0;
      if (!line.empty() && TextTexture(line, pixels, text.bold, {255, 255, 255, 255}, w, h)) most = std::max(most, w);
    }
    return most;
  };
  if (text.shrinkToFit && box.width > 0.0f)
    if (int wide = widest(size); wide > box.width)
      size = std::max(8, static_cast<int>(std::floor(size * box.width / wide)));
  TTF_Font* font = Font(size, text.bold);
  if (!font) return;
  float skip = static_cast<float>(TTF_FontLineSkip(font));
  float total = skip * static_cast<float>(lines.size());
  float top = text.verticalAlign == Text::VerticalAlign::Top      ? box.yMax()
              : text.verticalAlign == Text::VerticalAlign::Bottom ? box.y + total
                                                                  : box.center().y + total * 0.5f;
  ScreenMap map = MapOf(text);
  SDL_Color color = ToSdlColor(tint);
  SDL_Color shade = ToSdlColor(Times(text.shadowColor, {1.0f, 1.0f, 1.0f, tint.a}));
  for (std::size_t i = 0; i < lines.size(); ++i, top -= skip) {
    if (lines[i].empty()) continue;
    int w = 0;
    int h = 0;
    SDL_Texture* texture = Smooth(TextTexture(lines[i], size, text.bold, {255, 255, 255, 255}, w, h));
    if (!texture) continue;
    float x = text.align == Text::Align::Left    ? box.x
              : text.align == Text::Align::Right ? box.xMax() - float(w)
                                                 : box.center().x - float(w) * 0.5f;
    auto draw = [&](glm::vec2 shift, SDL_Color c) {
      SDL_FPoint corner = map(glm::vec2(x, top) + shift);
      SDL_FRect rect{corner.x, corner.y, float(w) * map.scale, float(h) * map.scale};
      SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(texture, c.a);
      CopyF(texture, rect);
    };
    if (text.shadow) draw(text.shadowOffset, shade);
    draw({0.0f, 0.0f}, color);
  }
}

}  // namespace engine
