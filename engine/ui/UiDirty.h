#pragma once
// The layout's dirty marks: a change to a rectangle, a layout setting or a text marks its
// layout for the next layout pass.
//
// The UI's structure version: moves whenever what the cached walks (hit tests) read beyond
// transforms and rectangles changes: a UI component enabled, disabled, added or removed (an
// object's activation enables or disables its components), a graphic's raycast-target flag, a
// group's raycast settings, a mask's paddings.

#include <cstdint>

namespace engine {
class Component;
namespace ui {
void markLayoutDirty(const Component* changed);
bool layoutDirty();
void clearLayoutDirty();

inline uint64_t g_structureVersion = 0;
inline void markStructureChanged() { ++g_structureVersion; }
inline uint64_t structureVersion() { return g_structureVersion; }
}  // namespace ui
}  // namespace engine
