/*
 * Sends texture names to the main texture or a side map, and clones materials on first request.
 */
#include "engine/MeshRenderer.h"

namespace engine {

void Material::SetTexture(const std::string& name, const Texture& texture) {
  if (name == "_MainTex") {
    mainTexture = texture;
    return;
  }
  otherTextures[name] = texture;
}

Texture Material::GetTexture(const std::string& name) const {
  if (name == "_MainTex") return mainTexture;
  auto it = otherTextures.find(name);
  return it == otherTextures.end() ? Texture{} : it->second;
}

std::shared_ptr<Material> MeshRenderer::material() {
  // Later edits to sharedMaterial no longer reach this renderer once the copy exists.
  if (!ownMaterial) ownMaterial = std::make_shared<Material>(sharedMaterial ? *sharedMaterial : Material{});
  return ownMaterial;
}

}  // namespace engine
