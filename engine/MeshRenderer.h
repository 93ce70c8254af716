#pragma once
// A textured quad: one world unit square centred on its object in its local
// x-y plane (the transform's scale sizes it), drawn with a material whose
// main texture repeats across it.

#include <map>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/Color.h"
#include "engine/Drawable.h"
#include "engine/Resources.h"

namespace engine {

// What a quad is painted with. Texture coordinates run 0 to 1 across the
// quad (u to the right, v up) and map to the texture as
//   (quad uv + mainTextureOffset) x mainTextureScale,
// so the texture repeats mainTextureScale times across the quad and an
// offset of 1 moves the pattern by one whole quad, whatever the tiling. A
// quad that travels by d and adds d / its size to the offset therefore
// shows a pattern that stays put in the world.
struct Material {
  Texture mainTexture;
  glm::vec2 mainTextureOffset{0.0f};
  glm::vec2 mainTextureScale{1.0f};
  Color color;

  // Texture properties by the names shaders give them; "_MainTex" is the
  // main texture. Other names are kept but not drawn.
  void SetTexture(const std::string& name, const Texture& texture);
  Texture GetTexture(const std::string& name) const;

 private:
  std::map<std::string, Texture> otherTextures;
};

class MeshRenderer final : public Drawable {
 public:
  // The material this renderer shares with others made from the same data.
  std::shared_ptr<Material> sharedMaterial = std::make_shared<Material>();

  // This renderer's own material: the first call makes it a copy of the
  // shared one, and from then on the renderer draws with the copy, so
  // changing it changes this quad only.
  std::shared_ptr<Material> material();
  // What is drawn now.
  const Material& drawnMaterial() const { return ownMaterial ? *ownMaterial : *sharedMaterial; }

 private:
  std::shared_ptr<Material> ownMaterial;
};

}  // namespace engine
