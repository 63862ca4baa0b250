/*
 * Keeps the one installed ServicesUi in a function-local static, created on first use; installing
 * another destroys the one before.
 */
#include "services/ServicesUi.h"

#include "engine/core/Runtime.h"

namespace {
std::unique_ptr<ServicesUi>& installed() {
    static std::unique_ptr<ServicesUi> ui;
    return ui;
}
}  // namespace

ServicesUi* ServicesUi::instance() { return installed().get(); }
void ServicesUi::set(std::unique_ptr<ServicesUi> ui) { installed() = std::move(ui); }
void ServicesUi::reset() { installed().reset(); }
