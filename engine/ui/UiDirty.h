#pragma once
// The layout's dirty marks: a change to a rectangle, a layout setting or a text marks its
// layout for the next layout pass.

namespace engine {
class Component;
namespace ui {
void markLayoutDirty(const Component* changed);
bool layoutDirty();
void clearLayoutDirty();
}  // namespace ui
}  // namespace engine
