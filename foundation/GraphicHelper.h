#pragma once
// Scene, camera and image utilities of the game: attaching objects, moving object trees to a
// display layer and back, finding children, colours and sprites, picking with the pointer, the
// main camera's overlay stack and culling mask, screenshots, 3D-text sizing, animation clips and
// the low-quality switch.
//
//   GraphicHelper::LayerRecord old;
//   GraphicHelper::setLayer(card, uiTopLayer, &old);   // every object of the tree, old layers kept
//   ...
//   GraphicHelper::setLayer(card, old);                // each object back to its own layer
//
//   engine::Vector3 at;
//   if (GraphicHelper::getPickingPoint(camera, groundMask, "Road", at)) placeMarker(at);
//
// Failures are reported, not thrown: a missing argument is logged with a fixed text and the
// call gives none, false or 0.

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Routine.h"
#include "engine/core/Types.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {
class Animator;
class Camera;
class Collider;
class Graphic;
class Sprite;
class TextMesh;
struct AnimationClip;
}  // namespace engine

namespace KorvaneHelper {

class GraphicHelper {
public:
    // Layers by object instance id. The caller owns the record.
    using LayerRecord = std::unordered_map<int32_t, int32_t>;
    using HitCallback = std::function<void(bool hit, const engine::Vector3& point)>;
    using TextureCallback = std::function<void(std::shared_ptr<engine::Texture> texture)>;
    // A downloaded texture, or none and the error text (empty when there is a texture).
    using DownloadCallback = std::function<void(std::shared_ptr<engine::Texture> texture, std::string error)>;

    // The largest picture coDownloadTexture takes, and its time-out.
    static constexpr size_t kMaxDownloadTextureBytes = 4u << 20;
    static inline int32_t downloadTimeoutMs = 30'000;

    // The upper-case hexadecimal digits.
    static constexpr std::string_view hexDigits = "0123456789ABCDEF";

    GraphicHelper() = delete;

    // ---- objects and layers ----

    // Without a parent: detaches the child to the scene root, keeping its world pose, and
    // nothing else. Otherwise attaches it under `parent` keeping its world pose, then resets
    // its local position, rotation and scale as flagged.
    static void setParent(engine::Transform* parent, engine::Transform* child, bool isResetLocalPosition = true,
                          bool isResetLocalRotation = true, bool isResetLocalScale = true);

    // Sets `layer` on the object and on every descendant, depth first in child order. With a
    // record, each object's layer before the change is kept under its instance id; an id that
    // is already in the record keeps its first entry (clear the record before a new tree).
    // A missing object is reported ("gameObject is null").
    static void setLayer(engine::GameObject* gameObject, int32_t layer, LayerRecord* oldLayers = nullptr);
    // Gives the object and every descendant the layer recorded for its instance id; objects
    // without an entry keep theirs.
    static void setLayer(engine::GameObject* gameObject, const LayerRecord& layers);

    // The first direct child, in child order, that carries the tag; none when there is none.
    static engine::GameObject* findInChildWithTag(engine::GameObject* gameObject, std::string_view tag);
    // The first descendant carrying the tag, depth first (a child, then its subtree, then the
    // next child); the object itself is not tested.
    static engine::GameObject* findInChildsWithTag(engine::GameObject* gameObject, std::string_view tag);
    // Appends the first component of type T of every descendant that has one, depth first in
    // the same order; the object itself is not included.
    template <class T>
    static void findInChilds(engine::GameObject* gameObject, std::vector<T*>& finds) {
        if (!gameObject) {
            reportMissing("gameObject is null");
            return;
        }
        for (engine::Transform* child : gameObject->transform()->children()) {
            if (T* found = child->gameObject()->getComponent<T>()) finds.push_back(found);
            findInChilds(child->gameObject(), finds);
        }
    }
    // Destroys every child object (at the end of the frame), from the last child to the first.
    static void destroyAllChilds(engine::Transform* transform);

    // ---- colours and sprites ----

    // The text as a hexadecimal number of at most eight digits, an optional "0x" before them:
    // red from bits 16 to 23, green 8 to 15, blue 0 to 7, each over 255, alpha 1. A text that
    // is no such number is reported and gives opaque white.
    static engine::Color hexToColor(std::string_view hex);
    // Six upper-case hexadecimal digits: trunc(c × 255) of red, green and blue, each channel
    // first clamped into [0, 1] (NaN as 0); alpha is ignored. (1, 0.5, 0) gives FF7F00.
    static std::string colorToHex(const engine::Color& color);
    // r, g and b each a separate draw over [0, 1], alpha 1.
    static engine::Color randColor();
    // A sprite over the whole texture, pivot at its centre; none for a missing texture.
    static std::shared_ptr<engine::Sprite> texture2DToSprite(std::shared_ptr<engine::Texture> texture);
    // A new texture of the size and format holding `colors` row by row from the bottom left,
    // and a sprite over all of it with its pivot at the bottom left. A colour count other than
    // width × height, or a side of 0 or less or above the texture limit, is reported and gives
    // none. The engine keeps no mip maps and one colour space: `mipmap` and `linear` change
    // nothing.
    static std::shared_ptr<engine::Sprite> colorToSprite(int32_t width, int32_t height,
                                                         const std::vector<engine::Color>& colors,
                                                         engine::TextureFormat format = engine::TextureFormat::RGBA32,
                                                         bool mipmap = false, bool linear = true);
    // The grey-scale look of a UI graphic ("KorvaneHelper/UIGrayScale", "_GrayScaleAmount"):
    // 0 full colour, 1 full grey. The engine's UI graphics draw with their own grey-scale
    // material, so the amount is set on the graphic.
    static void setGrayScale(engine::Graphic* image, float value);

    // ---- cameras and picking ----

    // The pointer the game reads: the first touch while there is one, else the mouse.
    static engine::Vector2 pointerPosition();
    // The ray from the camera through the pointer against this one collider, without length
    // limit; on a hit, true and the point.
    static bool getPickingPoint(engine::Camera* camera, engine::Collider* collider, engine::Vector3& point);
    // The same ray against every collider of the layers in `layerMask`: true and the point when
    // the nearest hit exists and, when `tag` is not empty, its object carries the tag.
    static bool getPickingPoint(engine::Camera* camera, engine::LayerMask layerMask, std::string_view tag,
                                engine::Vector3& point);
    static bool isPicking(engine::Camera* camera, engine::Collider* collider);
    // Casts the ray (direction.x, direction.y, 0) of length `distance` from `origin` against
    // every collider and walks all hits, nearest first: at the first whose object carries
    // `compareTag`, calls back (true, the hit's x and y with origin's z); with none, (false,
    // zero). A missing callback is skipped.
    static void findHitPoint2D(const engine::Vector3& origin, const engine::Vector3& direction, float distance,
                               std::string_view compareTag, const HitCallback& callback);
    // Whether the object's world position is strictly inside the camera's view: viewport x and
    // y above 0 and below 1, and in front of the camera.
    static bool isInCamera(engine::Camera* camera, engine::GameObject* obj);
    // The horizontal field of view in degrees: 2·atan(tan(v/2)·aspect).
    static float getHorizontalFov(engine::Camera* camera);
    // Whether the pointer is over a UI element: as the event system reports it, else by a UI
    // ray cast of the pointer position.
    static bool IsPointerOverGameObject();
    // The main camera's overlay stack: added at the front or at the end, or removed. Without a
    // main camera nothing changes (an error).
    static void addOverlayCameraToStack(engine::Camera* overlayCamera, bool isFirst = false);
    static void removeOverlayCameraToStack(engine::Camera* overlayCamera);
    // Set, clear or flip the named layer's bit in the camera's culling mask. A name that is no
    // layer changes nothing (a warning).
    static void turnOnCameraCullingMask(engine::Camera* camera, std::string_view layerName);
    static void turnOffCameraCullingMask(engine::Camera* camera, std::string_view layerName);
    static void toggleCameraCullingMask(engine::Camera* camera, std::string_view layerName);

    // ---- screenshots and files ----

    // The persistent data folder, "/", then the file name. Only a plain file name is taken:
    // one with a path separator, or "." or "..", is reported and gives the empty text.
    static std::string getScreenShotFullPath(std::string_view filename);
    // A routine: at the end of the frame reads the screen into a new RGB texture of its size,
    // writes it as PNG to the path (replacing any file) and traces "Screenshot to: {0}". A
    // failure is logged and leaves no file at the path. Then calls back with the texture (none
    // when the screen could not be read); a missing callback is skipped.
    static engine::Routine coCaptureScreenShot(std::string fullPathFileName, TextureCallback callback);
    // A routine: downloads the PNG at `imageUrl` over HTTP(S) and calls back (the texture, "").
    // An empty URL calls back (none, "imageUrl is empty") at once. A failure (no connection, a
    // time-out, an error status, a body over kMaxDownloadTextureBytes, an image that does not
    // decode) logs "Failed download profile, error : {0}" and calls back (none, the error
    // text). Stopping the routine releases the request: nothing is called back then.
    static engine::Routine coDownloadTexture(std::string imageUrl, DownloadCallback callback);
    // Writes the texture as PNG to the folder above the data folder (a development aid). Only
    // a plain file name is taken, as for getScreenShotFullPath.
    static void saveTextureInProject(const std::shared_ptr<engine::Texture>& texture, std::string_view filename);

    // ---- text meshes and animation ----

    static void setSortingOrder(engine::TextMesh* text, int32_t order);
    // Sets the text; when it came out wider, scales the object down by old width / new width on
    // all three axes, so the label keeps the width it had. It never grows, and a width of 0
    // before or after leaves the scale.
    static void setTextMeshAutoSize(engine::TextMesh* textMesh, std::string text);
    // The first clip of the animator's controller, in state order, named `clipName` (or whose
    // name contains it); none when absent.
    static std::shared_ptr<const engine::AnimationClip> findClip(engine::Animator* animator, std::string_view clipName);
    static std::shared_ptr<const engine::AnimationClip> findClipContainClipName(engine::Animator* animator,
                                                                                std::string_view clipName);
    // The found clip's length in seconds; 0 when there is none.
    static float getLength(engine::Animator* animator, std::string_view clipName);
    static float getLengthContainClipName(engine::Animator* animator, std::string_view clipName);

    // ---- rendering cost ----

    // The device's platform API level, set once at start-up by whoever knows it; none on a
    // platform that has no such level (the desktop), which never counts as an old device.
    static inline std::optional<int32_t> deviceApiLevel;
    // On a weak device (shader level below 30, or an API level below 28) deactivates the
    // scene's post-processing volume and turns off the main camera's shadows and
    // post-processing; otherwise activates the volume exactly when the engine's quality level
    // is above 0 and leaves the camera as it is. A missing volume or camera is skipped.
    static void checkLowQuality();
    // The rule of checkLowQuality on the given facts.
    static bool isLowQualityDevice(int32_t shaderLevel, std::optional<int32_t> apiLevel);

private:
    static void reportMissing(const char* text);
};

}  // namespace KorvaneHelper
