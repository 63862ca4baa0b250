#pragma once
// Blocks on the device's back key, counted: every screen that must not be left by the back key
// adds one block while it is up and removes it when it goes. While any block is held the back
// key is ignored.
//
//   AndroidBackButton::setActiveBlock(true);    // a loading screen comes up
//   AndroidBackButton::setActiveBlock(false);   // ... and goes

#include <cstdint>

namespace KorvaneHelper {

class AndroidBackButton {
public:
    AndroidBackButton() = delete;

    // True adds one block, false removes one. Removing below zero logs the error
    // "Invalid block reference count {0}" and sets the count to 0.
    static void setActiveBlock(bool isActive);
    static int32_t blockReferenceCount() { return m_blockReferenceCount; }
    // True while a block is held: the back key is ignored.
    static bool isBlock() { return m_blockReferenceCount > 0; }

private:
    static void addResetHookOnce();

    static inline int32_t m_blockReferenceCount = 0;
};

}  // namespace KorvaneHelper
