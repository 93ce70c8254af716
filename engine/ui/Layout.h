#pragma once
// Computing the canvas's rectangles. The canvas lays itself out every frame
// (before it takes the pointer and again before it is drawn); a rectangle
// whose computed place has not changed since the last pass keeps whatever
// position its transform has, so a tween that moves a laid-out element is
// not undone frame by frame. RebuildLayout places a whole subtree afresh
// now, which is what a screen asks for after changing its content.

namespace engine {
class GameObject;
}

namespace engine::ui {

// Lays out `root` and everything under it at once, writing every position.
void RebuildLayout(engine::GameObject& root);

// The per-frame pass: positions are written only where the layout's answer
// changed since the previous pass.
void UpdateLayout(engine::GameObject& root);

}  // namespace engine::ui
