#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

}  // namespace

void Image::setFillAmount(float amount) { m_fillAmount = clamp01(amount); }

void CanvasGroup::setAlpha(float alpha) { m_alpha = clamp01(alpha); }

}  // namespace engine
