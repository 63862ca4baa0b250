/*
 * Static calls that carry out common scene, camera, image and file work on engine objects, with
 * file-local functions doing the recursion, ray building and checks that several calls share. A
 * call tests its pointers first, then changes the engine object or returns a result. Picking and
 * the UI pointer test read the same pointer position, and the clip and length queries run through
 * one search. The two routines suspend and deliver their result through a callback. Settings
 * shared between calls are downloadTimeoutMs, read when a download starts, and deviceApiLevel,
 * which must be set before checkLowQuality for an old device to be recognised by it.
 */
#include "foundation/GraphicHelper.h"

#include "foundation/FileHelper.h"
#include "foundation/Logx.h"

#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/services/HttpClient.h"
#include "engine/render/Camera.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Animator.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <filesystem>
#include <limits>
#include <system_error>

namespace KorvaneHelper {

// For branches that have already found the argument missing: the condition is the constant false,
// so the text is reported on each call.
void GraphicHelper::reportMissing(const char* text) { Logx::assert_(false, text); }

// ---------------------------------------------------------------- objects and layers

namespace {

// Visits the object before its children and calls itself for each child, so the recursion is as
// deep as the tree. A null oldLayers means that nothing is recorded.
void setLayerTree(engine::GameObject* go, int32_t layer, GraphicHelper::LayerRecord* oldLayers) {
    // The old layer must be read before setLayer overwrites it. try_emplace does not replace an
    // entry: an object moved from layer 0 to 5 and then to 7 with the same record still has 0
    // stored, so a restore brings back 0.
    if (oldLayers) oldLayers->try_emplace(go->instanceId(), go->layer());
    go->setLayer(layer);
    for (engine::Transform* child : go->transform()->children()) setLayerTree(child->gameObject(), layer, oldLayers);
}

// The walk goes on below an object that has no entry, so a child added to the tree after the
// recording keeps its layer while recorded objects beneath it are still restored.
void restoreLayerTree(engine::GameObject* go, const GraphicHelper::LayerRecord& layers) {
    if (auto it = layers.find(go->instanceId()); it != layers.end()) go->setLayer(it->second);
    for (engine::Transform* child : go->transform()->children()) restoreLayerTree(child->gameObject(), layers);
}

// Tests a child before going into its subtree, and finishes that subtree before the next sibling.
// With children A and B, a tagged grandchild under A is therefore found before a tagged B.
engine::GameObject* findTagged(engine::GameObject* go, std::string_view tag) {
    for (engine::Transform* child : go->transform()->children()) {
        if (child->gameObject()->compareTag(tag)) return child->gameObject();
        if (engine::GameObject* below = findTagged(child->gameObject(), tag)) return below;
    }
    return nullptr;
}

// Shared argument check of the two tag searches. The conditions are evaluated again for the
// result, so the callers stop on a bad argument whatever Logx::assert_ does after reporting it.
bool checkTagSearch(engine::GameObject* gameObject, std::string_view tag) {
    Logx::assert_(gameObject != nullptr, "gameObject is null");
    Logx::assert_(!tag.empty(), "tag is null or empty");
    return gameObject != nullptr && !tag.empty();
}

}  // namespace

void GraphicHelper::setParent(engine::Transform* parent, engine::Transform* child, bool isResetLocalPosition,
                              bool isResetLocalRotation, bool isResetLocalScale) {
    if (!child) {
        reportMissing("child is null");
        return;
    }
    // Detaching returns before the reset flags are looked at, so with the default flags the child
    // still keeps its world pose.
    if (!parent) {
        child->setParent(nullptr, true);
        return;
    }
    // Attaching comes first because the local values written below are relative to the new parent.
    // A part whose flag is false keeps the local value that preserves its world pose.
    child->setParent(parent, true);
    if (isResetLocalPosition) child->setLocalPosition(engine::Vector3(0.0f));
    // The first component is w, so this is the identity rotation.
    if (isResetLocalRotation) child->setLocalRotation(engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    if (isResetLocalScale) child->setLocalScale(engine::Vector3(1.0f));
}

void GraphicHelper::setLayer(engine::GameObject* gameObject, int32_t layer, LayerRecord* oldLayers) {
    Logx::assert_(gameObject != nullptr, "gameObject is null");
    if (!gameObject) return;
    setLayerTree(gameObject, layer, oldLayers);
}

void GraphicHelper::setLayer(engine::GameObject* gameObject, const LayerRecord& layers) {
    Logx::assert_(gameObject != nullptr, "gameObject is null");
    if (!gameObject) return;
    restoreLayerTree(gameObject, layers);
}

// Looks one level down only, unlike findInChildsWithTag, which searches the whole subtree.
engine::GameObject* GraphicHelper::findInChildWithTag(engine::GameObject* gameObject, std::string_view tag) {
    if (!checkTagSearch(gameObject, tag)) return nullptr;
    for (engine::Transform* child : gameObject->transform()->children()) {
        if (child->gameObject()->compareTag(tag)) return child->gameObject();
    }
    return nullptr;
}

engine::GameObject* GraphicHelper::findInChildsWithTag(engine::GameObject* gameObject, std::string_view tag) {
    if (!checkTagSearch(gameObject, tag)) return nullptr;
    return findTagged(gameObject, tag);
}

void GraphicHelper::destroyAllChilds(engine::Transform* transform) {
    if (!transform) {
        reportMissing("transform is null");
        return;
    }
    const auto& children = transform->children();
    // Counting down means that taking a child out of the list cannot shift one still to be
    // visited. The test runs before the decrement: three children give the indices 2, 1, 0, and an
    // empty list gives none, without the unsigned index wrapping inside the body.
    for (size_t i = children.size(); i-- > 0;) engine::destroy(children[i]->gameObject());
}

// ---------------------------------------------------------------- colours and sprites

engine::Color GraphicHelper::hexToColor(std::string_view hex) {
    std::string_view digits = hex;
    if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits.remove_prefix(2);
    // The length is checked after the prefix is removed, so "0x" alone is rejected as empty. Eight
    // digits fill the 32 bits of value exactly, so the shift in the loop cannot lose a digit.
    bool valid = !digits.empty() && digits.size() <= 8;
    uint32_t value = 0;
    for (size_t i = 0; valid && i < digits.size(); ++i) {
        const char c = digits[i];
        uint32_t d = 0;
        if (c >= '0' && c <= '9') d = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') d = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = static_cast<uint32_t>(c - 'A' + 10);
        else valid = false;
        // Each digit moves the earlier ones up by four bits. Short texts are plain numbers and are
        // not widened: "F00" is 0x000F00, which gives red 0, green 15/255 and blue 0.
        value = (value << 4) | d;
    }
    if (!valid) {
        Logx::error("hexToColor: \"{0}\" is not a hexadecimal number of at most eight digits", std::string(hex));
        return engine::Color::white();
    }
    // Bits 24 to 31 are not read, so the first two of eight digits are accepted but have no
    // effect. "FF8000" gives red 255/255 = 1, green 128/255, about 0.502, and blue 0.
    const auto channel = [value](int shift) { return static_cast<float>((value >> shift) & 0xFFu) / 255.0f; };
    return {channel(16), channel(8), channel(0), 1.0f};
}

std::string GraphicHelper::colorToHex(const engine::Color& color) {
    std::string out;
    out.reserve(6);
    for (float c : {color.r, color.g, color.b}) {
        // NaN and values out of range must be dealt with before the conversion below, because
        // converting a float that does not fit the integer type is undefined.
        const float clamped = std::isnan(c) ? 0.0f : std::fmin(std::fmax(c, 0.0f), 1.0f);
        // Truncates instead of rounding: 0.5 × 255 = 127.5 becomes 127, whose high half 7 and low
        // half 15 are written as "7F".
        const auto byte = static_cast<uint32_t>(std::trunc(clamped * 255.0f));
        out.push_back(hexDigits[(byte >> 4) & 0xFu]);
        out.push_back(hexDigits[byte & 0xFu]);
    }
    return out;
}

engine::Color GraphicHelper::randColor() {
    // Each call takes three values from engine::Random, in the order red, green, blue, which
    // matters to code that relies on a repeatable sequence.
    const float r = engine::Random::value();
    const float g = engine::Random::value();
    const float b = engine::Random::value();
    return {r, g, b, 1.0f};
}

std::shared_ptr<engine::Sprite> GraphicHelper::texture2DToSprite(std::shared_ptr<engine::Texture> texture) {
    if (!texture) return nullptr;
    // The path and size are read here, before the pointer is moved into the sprite below; after
    // the move, texture is empty.
    auto sprite = std::make_shared<engine::Sprite>(texture->path(), texture->path(),
                                                   engine::RectInt{0, 0, texture->width(), texture->height()});
    sprite->setTexture(std::move(texture));
    sprite->pivot = engine::Vector2(0.5f, 0.5f);
    return sprite;
}

std::shared_ptr<engine::Sprite> GraphicHelper::colorToSprite(int32_t width, int32_t height,
                                                             const std::vector<engine::Color>& colors,
                                                             engine::TextureFormat format, bool mipmap, bool linear) {
    (void)mipmap;
    (void)linear;
    constexpr int32_t kLimit = engine::Texture::kMaxPngSide;
    // The sides are checked before they are multiplied or cast to size_t, where a negative side
    // would turn into a huge number.
    if (width <= 0 || height <= 0 || width > kLimit || height > kLimit) {
        Logx::error("colorToSprite: a size of {0} x {1} is outside 1 to {2} a side", width, height, kLimit);
        return nullptr;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (colors.size() != count) {
        Logx::error("colorToSprite: {0} colours for {1} x {2} pixels", colors.size(), width, height);
        return nullptr;
    }
    auto texture = std::make_shared<engine::Texture>(width, height, format);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Row-major index: with a width of 4, pixel x = 1, y = 2 takes colour 2 × 4 + 1 = 9.
            // The count check above keeps the index within the vector.
            texture->setPixel(x, y, colors[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]);
        }
    }
    auto sprite = std::make_shared<engine::Sprite>(std::string(), std::string(), engine::RectInt{0, 0, width, height});
    sprite->setTexture(std::move(texture));
    sprite->pivot = engine::Vector2(0.0f, 0.0f);
    return sprite;
}

void GraphicHelper::setGrayScale(engine::Graphic* image, float value) {
    if (!image) {
        reportMissing("image is null");
        return;
    }
    image->setGrayScale(value);
}

// ---------------------------------------------------------------- cameras and picking

engine::Vector2 GraphicHelper::pointerPosition() {
    // A touch takes precedence over the mouse, and with several touches the one at index 0 is
    // used. The picking rays and IsPointerOverGameObject depend on this choice, so they agree on
    // where the pointer is.
    if (engine::Input::touchCount() > 0) return engine::Input::getTouch(0).position;
    return engine::Input::mousePosition();
}

namespace {

engine::Ray pointerRay(const engine::Camera& camera) {
    const engine::Vector2 p = GraphicHelper::pointerPosition();
    return camera.screenPointToRay(engine::Vector3(p.x, p.y, 0.0f));
}

constexpr float kUnlimited = std::numeric_limits<float>::infinity();

}  // namespace

bool GraphicHelper::getPickingPoint(engine::Camera* camera, engine::Collider* collider, engine::Vector3& point) {
    Logx::assert_(camera != nullptr, "camera is null");
    Logx::assert_(collider != nullptr, "collider is null");
    if (!camera || !collider) return false;
    const engine::Ray ray = pointerRay(*camera);
    engine::RaycastHit hit;
    // Restricting the cast to this collider means that nothing in front of it can block the pick.
    // Trigger colliders are included, so one used purely as a touch area can be picked too.
    const engine::CastOptions only{.triggers = engine::QueryTriggers::Collide, .only = collider};
    if (!engine::Physics::rayCast(ray.origin, ray.direction, hit, kUnlimited, only)) return false;
    // The output is written on a hit only; after false, the caller's point still holds its earlier
    // value.
    point = hit.point;
    return true;
}

bool GraphicHelper::getPickingPoint(engine::Camera* camera, engine::LayerMask layerMask, std::string_view tag,
                                    engine::Vector3& point) {
    Logx::assert_(camera != nullptr, "camera is null");
    if (!camera) return false;
    const engine::Ray ray = pointerRay(*camera);
    engine::RaycastHit hit;
    if (!engine::Physics::rayCast(ray.origin, ray.direction, hit, kUnlimited, {.mask = layerMask})) return false;
    // Only the nearest hit is tested: an untagged collider in the mask that lies in front of a
    // tagged one makes the pick fail. To look past it, leave its layer out of the mask.
    if (!tag.empty()) {
        const engine::Collider* collider = hit.collider.get();
        if (!collider || !collider->compareTag(tag)) return false;
    }
    point = hit.point;
    return true;
}

// Runs the same cast as getPickingPoint and drops the point, so a missing camera or collider is
// reported there and gives false.
bool GraphicHelper::isPicking(engine::Camera* camera, engine::Collider* collider) {
    engine::Vector3 point;
    return getPickingPoint(camera, collider, point);
}

void GraphicHelper::findHitPoint2D(const engine::Vector3& origin, const engine::Vector3& direction, float distance,
                                   std::string_view compareTag, const HitCallback& callback) {
    // Dropping z keeps the ray in the plane of the origin's z, which is why the callback can hand
    // that z back with the hit.
    const engine::Vector3 flat(direction.x, direction.y, 0.0f);
    // Every hit: the buffer grows until the cast leaves room in it.
    std::vector<engine::RaycastHit> hits(16);
    int32_t count = 0;
    for (;;) {
        count = engine::Physics::rayCastAll(origin, flat, hits, distance);
        // A full buffer may have cut the list short, so only a count below its size is accepted.
        // Exactly 16 hits in 16 places lead to a second cast with 32.
        if (static_cast<size_t>(count) < hits.size()) break;
        hits.resize(hits.size() * 2);
    }
    for (int32_t i = 0; i < count; ++i) {
        const engine::RaycastHit& hit = hits[static_cast<size_t>(i)];
        const engine::Collider* collider = hit.collider.get();
        if (collider && collider->compareTag(compareTag)) {
            if (callback) callback(true, engine::Vector3(hit.point.x, hit.point.y, origin.z));
            // Returning here ensures that the callback runs at most once per call, either with
            // this hit or with the miss below.
            return;
        }
    }
    if (callback) callback(false, engine::Vector3(0.0f));
}

bool GraphicHelper::isInCamera(engine::Camera* camera, engine::GameObject* obj) {
    Logx::assert_(camera != nullptr, "camera is null");
    Logx::assert_(obj != nullptr, "obj is null");
    if (!camera || !obj) return false;
    // Tests the object's position and not its extent: a large object whose position is just off
    // screen counts as outside even if part of it shows.
    const engine::Vector3 v = camera->worldToViewportPoint(obj->transform()->position());
    // The depth test is needed because a point behind the camera can still project to x and y
    // between 0 and 1. A point exactly on an edge, such as x = 0, is outside.
    return v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < 1.0f && v.z > 0.0f;
}

float GraphicHelper::getHorizontalFov(engine::Camera* camera) {
    Logx::assert_(camera != nullptr, "camera is null");
    if (!camera) return 0.0f;
    // The aspect ratio scales the tangent of the half angle, not the angle itself. A vertical 60°
    // at 16:9 gives tan 30° × 1.778 ≈ 1.026, a half angle of about 45.7° and a result of about
    // 91.5°.
    const float halfVertical = glm::radians(camera->fieldOfView) * 0.5f;
    return glm::degrees(2.0f * std::atan(std::tan(halfVertical) * camera->aspect()));
}

bool GraphicHelper::IsPointerOverGameObject() {
    engine::EventSystem& events = engine::EventSystem::instance();
    if (events.isPointerOverGameObject()) return true;
    // With the event system disabled, the answer is false and no ray cast is made of its own.
    if (!events.enabled()) return false;
    return !events.raycastAll(pointerPosition()).empty();
}

void GraphicHelper::addOverlayCameraToStack(engine::Camera* overlayCamera, bool isFirst) {
    Logx::assert_(overlayCamera != nullptr, "overlayCamera is null");
    // The main camera is looked up on each call. Adding and removing have to happen under the same
    // main camera, or the removal goes to a different stack from the one that holds the overlay.
    engine::Camera* main = engine::Camera::main();
    Logx::assert_(main != nullptr, "mainCamera is null");
    // Tested after both assertions, so a call that lacks both cameras reports both.
    if (!overlayCamera || !main) return;
    if (isFirst) main->addOverlayFirst(overlayCamera);
    else main->addOverlayLast(overlayCamera);
}

void GraphicHelper::removeOverlayCameraToStack(engine::Camera* overlayCamera) {
    Logx::assert_(overlayCamera != nullptr, "overlayCamera is null");
    engine::Camera* main = engine::Camera::main();
    Logx::assert_(main != nullptr, "mainCamera is null");
    if (!overlayCamera || !main) return;
    main->removeOverlay(overlayCamera);
}

namespace {

// The bit of the named layer, or none (a warning) for a name that is no layer.
std::optional<uint32_t> layerBit(engine::Camera* camera, std::string_view layerName) {
    Logx::assert_(camera != nullptr, "camera is null");
    if (!camera) return std::nullopt;
    const int32_t layer = engine::Layers::nameToLayer(layerName);
    // The range is checked before the shift, since shifting by a negative or too large count is
    // undefined. Layer 5 gives 1 << 5 = 0x20.
    if (layer < 0 || layer >= engine::kLayerCount) {
        Logx::warn("The culling mask is left as it is: \"{0}\" is no layer", std::string(layerName));
        return std::nullopt;
    }
    return 1u << static_cast<uint32_t>(layer);
}

}  // namespace

void GraphicHelper::turnOnCameraCullingMask(engine::Camera* camera, std::string_view layerName) {
    // A bit is returned only for a non-null camera, so the camera can be dereferenced here without
    // a test of its own. The two calls below rely on the same rule.
    if (auto bit = layerBit(camera, layerName)) camera->cullingMask.value |= *bit;
}

void GraphicHelper::turnOffCameraCullingMask(engine::Camera* camera, std::string_view layerName) {
    if (auto bit = layerBit(camera, layerName)) camera->cullingMask.value &= ~*bit;
}

void GraphicHelper::toggleCameraCullingMask(engine::Camera* camera, std::string_view layerName) {
    // Flipping depends on the current state: a second call with the same layer restores the mask.
    if (auto bit = layerBit(camera, layerName)) camera->cullingMask.value ^= *bit;
}

// ---------------------------------------------------------------- screenshots and files

namespace {

// A file name without any folder part: no separator, not "." or "..".
bool isPlainFileName(std::string_view filename) {
    if (filename.empty() || filename == "." || filename == "..") return false;
    // The explicit length 3 puts the NUL character into the search set; built from the bare
    // literal, the view would end before it. A name with an embedded NUL would be cut short by
    // code that takes C strings. Both slashes are refused on every platform.
    return filename.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// Reports the reason as well as giving the answer, so callers just return on false. An empty name
// is caught first and goes to the assertion, not to the error log.
bool checkFileName(std::string_view filename) {
    Logx::assert_(!filename.empty(), "filename is null or empty");
    if (filename.empty()) return false;
    if (!isPlainFileName(filename)) {
        Logx::error("\"{0}\" is not a plain file name", std::string(filename));
        return false;
    }
    return true;
}

}  // namespace

std::string GraphicHelper::getScreenShotFullPath(std::string_view filename) {
    if (!checkFileName(filename)) return {};
    return FileHelper::persistentDataFolder() + "/" + std::string(filename);
}

// The path and callback are taken by value because the routine uses them after it has been
// suspended, when the caller's own variables may be gone.
engine::Routine GraphicHelper::coCaptureScreenShot(std::string fullPathFileName, TextureCallback callback) {
    Logx::assert_(!fullPathFileName.empty(), "fullPathFileName is null or empty");
    co_await engine::wait::endOfFrame();
    // Declared outside the try block so that the callback can still receive it after a failure. If
    // the screen was read but the path is empty or the write fails, the error is logged and the
    // texture is delivered all the same.
    std::shared_ptr<engine::Texture> texture;
    try {
        texture = engine::ScreenCapture::captureScreenshotAsTexture();
        if (!texture) {
            std::error_code ec;
            // Removes an earlier picture at this path, so it cannot be taken for the new one. The
            // error_code overload keeps a failed removal from throwing and hiding the real error
            // raised below.
            if (!fullPathFileName.empty()) std::filesystem::remove(fullPathFileName, ec);
            throw std::runtime_error("the screen could not be read");
        }
        if (fullPathFileName.empty() || !texture->writePng(fullPathFileName)) {
            throw std::runtime_error("the screenshot could not be written to \"" + fullPathFileName + "\"");
        }
        Logx::trace("Screenshot to: {0}", fullPathFileName);
    } catch (const std::exception& e) {
        Logx::exception(e);
    }
    if (callback) callback(texture);
}

engine::Routine GraphicHelper::coDownloadTexture(std::string imageUrl, DownloadCallback callback) {
    if (imageUrl.empty()) {
        if (callback) callback(nullptr, "imageUrl is empty");
        co_return;
    }
    // The slot is shared by the completion handler and the routine, so it exists as long as either
    // one holds it. It stays empty until the request has finished.
    auto response = std::make_shared<std::optional<engine::HttpResponse>>();
    // The connection limit is capped by the total: the default 30000 ms gives 10000 ms for
    // connecting, while a total of 5000 ms gives 5000 ms for both.
    const engine::HttpOptions options{.connectTimeoutMs = std::min(10'000, downloadTimeoutMs),
                                      .totalTimeoutMs = downloadTimeoutMs,
                                      .maxBodyBytes = kMaxDownloadTextureBytes,
                                      .maxRedirects = 3};
    // Held by the routine: stopping it releases the request, which then calls nothing back.
    engine::HttpRequest request =
        engine::HttpClient::instance().get(imageUrl, options, [response](const engine::HttpResponse& r) { *response = r; });
    {
        // Resumes the routine once the handler has filled the slot; from there on, the response
        // can be dereferenced without a check.
        auto done = engine::wait::until([response] { return response->has_value(); });
        co_await done;
    }
    std::string error = (*response)->error;
    std::shared_ptr<engine::Texture> texture;
    if ((*response)->ok()) {
        // The decoder may put its own reason into error. The fixed text fills in only when it left
        // none, so the callback does not get an empty error along with a missing texture.
        texture = engine::Texture::decodePng((*response)->body, imageUrl, &error);
        if (!texture && error.empty()) error = "the image does not decode";
    }
    // Failed requests and undecodable images meet here, so each is logged and called back once.
    if (!texture) {
        Logx::error("Failed download profile, error : {0}", error);
        if (callback) callback(nullptr, error);
        co_return;
    }
    if (callback) callback(texture, std::string());
}

void GraphicHelper::saveTextureInProject(const std::shared_ptr<engine::Texture>& texture, std::string_view filename) {
    Logx::assert_(texture != nullptr, "texture is null");
    // The name is checked first, so a bad name is reported even when the texture is missing as
    // well.
    if (!checkFileName(filename) || !texture) return;
    const std::string path = FileHelper::makeProjectPath(filename);
    if (!texture->writePng(path)) Logx::error("The texture could not be written to \"{0}\"", path);
}

// ---------------------------------------------------------------- text meshes and animation

void GraphicHelper::setSortingOrder(engine::TextMesh* text, int32_t order) {
    // A null text mesh is skipped without a report, unlike in setTextMeshAutoSize.
    if (text) text->sortingOrder = order;
}

void GraphicHelper::setTextMeshAutoSize(engine::TextMesh* textMesh, std::string text) {
    if (!textMesh) {
        reportMissing("textMesh is null");
        return;
    }
    // The old width has to be measured before setText, because the bounds follow the text.
    const float oldWidth = textMesh->bounds().size.x;
    textMesh->setText(std::move(text));
    const float newWidth = textMesh->bounds().size.x;
    // A width of 0 on either side has no ratio: the scale stays.
    if (!(oldWidth > 0.0f) || !(newWidth > 0.0f)) return;
    const float ratio = oldWidth / newWidth;
    // A text going from width 4 to 5 has the ratio 0.8, and a scale of 1 becomes 0.8. The factor
    // multiplies the current scale, so reductions from successive calls add up, and a later
    // shorter text does not undo them.
    if (ratio < 1.0f) {
        engine::Transform* t = textMesh->transform();
        t->setLocalScale(t->localScale() * ratio);
    }
}

namespace {

// The search behind findClip and findClipContainClipName, which differ only in the match they pass
// in. It compares the name of the clip, not of the state that plays it.
template <class Match>
std::shared_ptr<const engine::AnimationClip> findClipBy(engine::Animator* animator, std::string_view clipName,
                                                        Match match) {
    Logx::assert_(animator != nullptr, "animator is null");
    Logx::assert_(!clipName.empty(), "clipName is null or empty");
    // An empty name must be refused: a substring search finds it in every text, so the first clip
    // would match. An animator without a controller gives none without a report.
    if (!animator || clipName.empty() || !animator->controller()) return nullptr;
    for (const engine::AnimatorState& state : animator->controller()->states()) {
        // States without a clip are passed over, since match reads the clip's name.
        if (state.clip && match(state.clip->name)) return state.clip;
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<const engine::AnimationClip> GraphicHelper::findClip(engine::Animator* animator,
                                                                     std::string_view clipName) {
    return findClipBy(animator, clipName, [clipName](const std::string& name) { return name == clipName; });
}

std::shared_ptr<const engine::AnimationClip> GraphicHelper::findClipContainClipName(engine::Animator* animator,
                                                                                    std::string_view clipName) {
    // The comparison is case-sensitive and the first state wins: searching for "Run" returns
    // "RunFast" if its state comes before that of "Run".
    return findClipBy(animator, clipName,
                      [clipName](const std::string& name) { return name.find(clipName) != std::string::npos; });
}

float GraphicHelper::getLength(engine::Animator* animator, std::string_view clipName) {
    auto clip = findClip(animator, clipName);
    // The result 0 stands for a missing clip as well as for one of zero length; callers that must
    // tell them apart should use findClip.
    return clip ? clip->length : 0.0f;
}

float GraphicHelper::getLengthContainClipName(engine::Animator* animator, std::string_view clipName) {
    auto clip = findClipContainClipName(animator, clipName);
    return clip ? clip->length : 0.0f;
}

// ---------------------------------------------------------------- rendering cost

bool GraphicHelper::isLowQualityDevice(int32_t shaderLevel, std::optional<int32_t> apiLevel) {
    // Either condition is enough, and the limits themselves pass: (30, 28) is not low, (35, 27)
    // is. With no API level, the shader level alone decides.
    return shaderLevel < 30 || (apiLevel && *apiLevel < 28);
}

void GraphicHelper::checkLowQuality() {
    // Inactive volumes count: a volume turned off on an earlier call can be turned on again.
    auto* volume = engine::GameObject::findObjectOfType<engine::PostProcessVolume>(true);
    engine::Camera* camera = engine::Camera::main();
    if (isLowQualityDevice(engine::GraphicsInfo::shaderLevel(), deviceApiLevel)) {
        // The volume's whole game object is switched, so other components on that object go on and
        // off with it.
        if (volume) volume->gameObject()->setActive(false);
        // These camera flags are only cleared in this method. A later call that takes the other
        // path does not set them again.
        if (camera) {
            camera->renderData.renderShadows = false;
            camera->renderData.renderPostProcessing = false;
        }
        return;
    }
    // Quality level 0 turns the volume off on a capable device too; any higher level turns it on,
    // even if something else had deactivated it.
    if (volume) volume->gameObject()->setActive(engine::QualitySettings::getQualityLevel() > 0);
}

}  // namespace KorvaneHelper
