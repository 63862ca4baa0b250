/*
 * Turns a camera's settings and its transform into matrices, pixel viewports and point
 * conversions, and keeps the process-wide list of enabled cameras. Conversions between world and
 * screen go through viewport space, where z stays the distance along the camera's forward axis.
 * canDrawOn() guards the projection maths, so unusable settings give fallback values instead of
 * divisions by zero. Size-dependent methods have a variant taking a width and height, which lets
 * an overlay be measured on its base's target.
 */
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Holds plain pointers that own nothing, so a camera must leave the list before it dies; both
// onDisable() and the destructor see to that.
std::vector<Camera*>& enabledCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

// Smallest magnitude of w that worldToViewportPoint() divides by.
constexpr float kTinyW = 1e-6f;

}  // namespace

// Rounds the two edges and subtracts, rather than rounding the width, so adjoining rectangles meet
// without a gap or overlap. On 101 pixels the left half runs from 0 to 51 and the right half from
// 51 to 101. A rectangle reaching outside is cut, not shifted: x -0.5 with width 1 on 100 pixels
// gives 0 to 50.
RectInt viewportPixels(const Rect& rect, int32_t width, int32_t height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float x0 = std::clamp(rect.x, 0.0f, 1.0f) * w, y0 = std::clamp(rect.y, 0.0f, 1.0f) * h;
    const float x1 = std::clamp(rect.x + rect.width, 0.0f, 1.0f) * w, y1 = std::clamp(rect.y + rect.height, 0.0f, 1.0f) * h;
    RectInt out;
    out.x = static_cast<int32_t>(std::lround(x0));
    out.y = static_cast<int32_t>(std::lround(y0));
    out.width = std::max(0, static_cast<int32_t>(std::lround(x1)) - out.x);
    out.height = std::max(0, static_cast<int32_t>(std::lround(y1)) - out.y);
    return out;
}

Camera::Camera() { setName("Camera"); }
Camera::~Camera() {
    auto& list = enabledCameras();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Camera::onEnable() {
    RenderSystem::instance();  // the render walk starts with the first camera
    auto& list = enabledCameras();
    // Checked first so that enabling twice can't list a camera twice; appending keeps the order in
    // which main() searches.
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Camera::onDisable() {
    auto& list = enabledCameras();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<Camera*>& Camera::allCameras() { return enabledCameras(); }

Camera* Camera::main() {
    for (Camera* c : enabledCameras()) {
        if (c->isActiveAndEnabled() && c->compareTag("MainCamera")) return c;
    }
    return nullptr;
}

int32_t Camera::targetWidth() const { return m_target ? m_target->width() : Screen::width(); }
int32_t Camera::targetHeight() const { return m_target ? m_target->height() : Screen::height(); }

RectInt Camera::pixelRect() const { return viewportPixels(rect, targetWidth(), targetHeight()); }

float Camera::aspect() const { return aspectOn(targetWidth(), targetHeight()); }

float Camera::aspectOn(int32_t width, int32_t height) const {
    // Zero is the "not set" mark that resetAspect() writes; negative or non-finite values also
    // fall through to the viewport's ratio.
    if (m_aspect > 0.0f && std::isfinite(m_aspect)) return m_aspect;
    const RectInt r = viewportPixels(rect, width, height);
    if (r.width <= 0 || r.height <= 0) return 1.0f;
    return static_cast<float>(r.width) / static_cast<float>(r.height);
}

bool Camera::canDrawOn(int32_t width, int32_t height) const {
    // The comparisons are written negated because any comparison with NaN is false: a NaN setting
    // then counts as unusable.
    if (!(farClipPlane > nearClipPlane) || !std::isfinite(nearClipPlane) || !std::isfinite(farClipPlane)) return false;
    if (orthographic ? !(orthographicSize > 0.0f) : !(fieldOfView > 0.0f && fieldOfView < 180.0f)) return false;
    // A perspective projection needs a near plane in front of the eye; an orthographic one may
    // start at 0 or behind it.
    if (!orthographic && !(nearClipPlane > 0.0f)) return false;
    const RectInt r = viewportPixels(rect, width, height);
    return r.width > 0 && r.height > 0;
}

void Camera::addOverlay(Camera* overlay, bool first) {
    if (!overlay || overlay == this) return;
    // Removing first turns a second add into a move, so a camera appears at most once in the
    // stack.
    removeOverlay(overlay);
    if (first) {
        m_stack.insert(m_stack.begin(), Ref<Camera>(overlay));
    } else {
        m_stack.push_back(Ref<Camera>(overlay));
    }
}

void Camera::addOverlayFirst(Camera* overlay) { addOverlay(overlay, true); }
void Camera::addOverlayLast(Camera* overlay) { addOverlay(overlay, false); }

void Camera::removeOverlay(Camera* overlay) {
    // Also sweeps out references whose camera is gone, whichever overlay was asked for.
    std::erase_if(m_stack, [overlay](const Ref<Camera>& r) { return !r || r.get() == overlay; });
}

bool Camera::stackContains(const Camera* overlay) const {
    for (const Ref<Camera>& r : m_stack) {
        // The test of `overlay` keeps a null argument from matching a dead reference.
        if (r.get() == overlay && overlay) return true;
    }
    return false;
}

std::vector<Camera*> Camera::cameraStack() const {
    std::vector<Camera*> out;
    for (const Ref<Camera>& r : m_stack) {
        if (Camera* c = r.get()) out.push_back(c);
    }
    return out;
}

// Built from position and rotation alone, so the object's scale doesn't distort the view. For an
// unrotated camera at (0, 0, -10) the world origin comes out at z 10, in front of it.
Matrix4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    const Matrix4 cameraToWorld = glm::translate(Matrix4(1.0f), t->position()) * glm::mat4_cast(t->rotation());
    return glm::inverse(cameraToWorld);
}

Matrix4 Camera::projectionMatrix() const { return projectionFor(targetWidth(), targetHeight()); }

Matrix4 Camera::projectionFor(int32_t width, int32_t height) const {
    if (!canDrawOn(width, height)) return Matrix4(1.0f);
    const float a = aspectOn(width, height);
    if (orthographic) {
        // Size 5 with aspect 2 spans -10 to 10 across and -5 to 5 up.
        return glm::orthoLH_NO(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize, nearClipPlane, farClipPlane);
    }
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), a, nearClipPlane, farClipPlane);
}

// With a 90 degree field of view and aspect 1, a point 5 to the right and 10 ahead has clip x 5
// and w 10, giving viewport x 0.75. The returned z is the eye distance, not the clip depth, and is
// negative behind the camera.
Vector3 Camera::worldToViewportPoint(const Vector3& world) const {
    const Vector4 eye = worldToCameraMatrix() * Vector4(world, 1.0f);
    if (!canDraw()) return Vector3(0.5f, 0.5f, eye.z);
    const Vector4 clip = projectionMatrix() * eye;
    float w = clip.w;
    // In perspective, w is 0 for points in the camera's own plane; the sign is kept so that points
    // just behind stay on their side.
    if (std::fabs(w) < kTinyW) w = w < 0.0f ? -kTinyW : kTinyW;
    return Vector3(clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, eye.z);
}

// Undoes worldToViewportPoint() without inverting a matrix: x 0.75 at z 10 in a 90 degree square
// view gives nx 0.5 and 5 units to the right. If the camera can't draw, the point lies on its
// forward axis.
Vector3 Camera::viewportToWorldPoint(const Vector3& v) const {
    const float nx = v.x * 2.0f - 1.0f, ny = v.y * 2.0f - 1.0f;
    Vector3 eye(0.0f, 0.0f, v.z);
    if (canDraw()) {
        const float a = aspect();
        if (orthographic) {
            eye.x = nx * orthographicSize * a;
            eye.y = ny * orthographicSize;
        } else {
            const float t = std::tan(glm::radians(fieldOfView) * 0.5f);
            eye.x = nx * v.z * t * a;
            eye.y = ny * v.z * t;
        }
    }
    const Transform* tr = transform();
    return tr->position() + tr->rotation() * eye;
}

Vector3 Camera::viewportToScreenPoint(const Vector3& v) const {
    const RectInt r = pixelRect();
    return Vector3(static_cast<float>(r.x) + v.x * static_cast<float>(r.width), static_cast<float>(r.y) + v.y * static_cast<float>(r.height), v.z);
}

Vector3 Camera::screenToViewportPoint(const Vector3& s) const {
    const RectInt r = pixelRect();
    // An empty viewport divides by 1, which keeps the result finite.
    const float w = r.width > 0 ? static_cast<float>(r.width) : 1.0f;
    const float h = r.height > 0 ? static_cast<float>(r.height) : 1.0f;
    return Vector3((s.x - static_cast<float>(r.x)) / w, (s.y - static_cast<float>(r.y)) / h, s.z);
}

Vector3 Camera::worldToScreenPoint(const Vector3& world) const { return viewportToScreenPoint(worldToViewportPoint(world)); }
Vector3 Camera::screenToWorldPoint(const Vector3& screen) const { return viewportToWorldPoint(screenToViewportPoint(screen)); }

// Takes two points one unit of depth apart, which suits both projections: perspective rays spread
// out, orthographic ones run parallel. The origin lies on the near plane, not at the camera's
// position.
Ray Camera::viewportPointToRay(const Vector3& v) const {
    const Vector3 nearPoint = viewportToWorldPoint(Vector3(v.x, v.y, nearClipPlane));
    const Vector3 farPoint = viewportToWorldPoint(Vector3(v.x, v.y, nearClipPlane + 1.0f));
    Vector3 dir = farPoint - nearPoint;
    const float len = glm::length(dir);
    // At a huge near distance adding 1 may change nothing in a float, leaving a zero length; the
    // forward axis then stands in.
    dir = len > 0.0f && std::isfinite(len) ? dir / len : transform()->forward();
    return Ray{nearPoint, dir};
}

Ray Camera::screenPointToRay(const Vector3& screen) const { return viewportPointToRay(screenToViewportPoint(screen)); }

}  // namespace engine
