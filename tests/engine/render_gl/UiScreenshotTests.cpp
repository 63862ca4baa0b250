// A 480×270 UI drawn by the OpenGL driver and compared with the reference picture
// ui_screenshot.png beside this file: every channel within 8, at most 0.5% of the pixels
// beyond. A failure writes the actual picture and a difference picture into the build folder.
// KART_UPDATE_REFERENCES=1 writes the reference instead (refused under CI).
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderDriver.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollArea.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace ui_screenshot_tests {
using namespace engine;

// One fixed UI scene is built, drawn for a few frames and compared pixel by pixel with a stored
// picture. The free functions place elements by a rectangle measured from the parent's bottom-left
// corner, and buildScene combines them into one canvas that covers many kinds of element. It keeps
// the scroll area in a member, because the test moves the list after a first frame. The captured
// frame then either replaces the reference, when the environment asks for it, or is checked
// against it. A change to the scene, its sizes or the window therefore calls for a new reference.
RectTransform* box(const char* name, Transform* parent, Rect r) {
    GameObject* go = GameObject::create(name, parent);
    auto* rt = go->addComponent<RectTransform>();
    // With both anchors on one point the size delta is the size itself, and with the pivot at the
    // element's own bottom-left the position is that corner. The rectangle {10, 150, 150, 110}
    // thus covers x 10 to 160 and y 150 to 260 of its parent.
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setPivot({0, 0});
    rt->setSizeDelta({r.width, r.height});
    rt->setAnchoredPosition({r.x, r.y});
    return rt;
}

// The colour multiplies a texture set later, so callers pass white where the texture should keep
// its own colours.
Image* image(const char* name, Transform* parent, Rect r, Color c) {
    auto* img = box(name, parent, r)->gameObject()->addComponent<Image>();
    img->setColor(c);
    return img;
}

Text* text(const char* name, Transform* parent, Rect r, const char* s, int size) {
    auto* t = box(name, parent, r)->gameObject()->addComponent<Text>();
    t->setText(s);
    t->setFontSize(size);
    t->setColor(Color::white());
    return t;
}

class UiScreenshotTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Resources::setRootFolder(KART_BUILD_DIR);
        std::string why;
        // The window has the size of the reference picture, so pixels can be compared one to one
        // without scaling.
        auto gl = GlRenderDriver::open({.width = 480, .height = 270, .title = "ui screenshot"}, &why);
        for (int attempt = 0; !gl && attempt < 3 && std::getenv("DISPLAY"); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            gl = GlRenderDriver::open({.width = 480, .height = 270, .title = "ui screenshot"}, &why);
        }
        if (!gl) {
            // Either macro leaves SetUp at once, so the RenderSystem is not given a null driver.
            if (std::getenv("CI")) FAIL() << "no OpenGL context under CI: " << why;
            else GTEST_SKIP() << "no OpenGL context: " << why;
        }
        RenderSystem::instance().setDriver(std::move(gl));
    }

    void buildScene() {
        // The preview: a camera clearing a render texture to teal.
        preview = std::make_shared<RenderTexture>(64, 64);
        auto* camGo = GameObject::create("PreviewCamera");
        auto* cam = camGo->addComponent<Camera>();
        cam->backgroundColor = Color(0.1f, 0.6f, 0.6f, 1.0f);
        cam->setTargetTexture(preview);

        GameObject* root = GameObject::create("Canvas");
        root->addComponent<RectTransform>();
        root->addComponent<Canvas>();
        Transform* c = root->transform();
        // The background covers the whole canvas and is created first, so that the siblings made
        // after it are painted over it.
        image("Background", c, {0, 0, 480, 270}, Color(0.15f, 0.15f, 0.2f, 1.0f));

        // A sliced panel: a 16×16 frame with a 4 pixel white border.
        auto frameTex = std::make_shared<Texture>(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Texels 4 to 11 in both directions are the fill, an 8×8 middle. The border given
                // to the panel below has the same 4 pixels, and the two must agree or the white
                // frame would be stretched.
                const bool edge = x < 4 || y < 4 || x >= 12 || y >= 12;
                frameTex->setPixel(x, y, edge ? Color::white() : Color(0.3f, 0.3f, 0.5f, 1.0f));
            }
        Image* panel = image("Panel", c, {10, 150, 150, 110}, Color::white());
        panel->setTexture(frameTex);
        // Slicing keeps the corners at their own size and stretches the rest, so the 16×16 frame
        // can cover 150×110 without a thicker border.
        panel->setType(Image::Type::Sliced);
        panel->setBorder({4, 4, 4, 4});
        text("Small", panel->transform(), {10, 50, 130, 50}, "A wrapped line of small text in the panel", 12);
        text("Large", panel->transform(), {10, 6, 130, 44}, "Larger wrapped", 18);

        Image* radial = image("Radial", c, {175, 190, 70, 70}, Color(1.0f, 0.55f, 0.1f, 1.0f));
        radial->setType(Image::Type::Filled);
        radial->setFillMethod(Image::FillMethod::Radial360);
        // 0.65 of a full turn is 234 degrees.
        radial->setFillAmount(0.65f);

        // Grey-scale: a red to green gradient drawn grey.
        auto gradient = std::make_shared<Texture>(32, 8);
        // Dividing by 31, the last column's index, makes the ends exact: column 0 has red 1 and
        // green 0, column 31 has red 0 and green 1.
        for (int x = 0; x < 32; ++x)
            for (int y = 0; y < 8; ++y) gradient->setPixel(x, y, Color(1.0f - x / 31.0f, x / 31.0f, 0.2f, 1.0f));
        Image* grey = image("Grey", c, {255, 230, 100, 30}, Color::white());
        grey->setTexture(gradient);
        grey->setGrayScale(1.0f);
        // The same gradient without the grey setting, so the reference holds both results and a
        // setting that leaks from one image to the other would show.
        Image* colour = image("Colour", c, {255, 195, 100, 30}, Color::white());
        colour->setTexture(gradient);

        // A masked list of 8 rows scrolled half-way.
        Image* view = image("List", c, {10, 10, 150, 130}, Color(0.05f, 0.05f, 0.05f, 1.0f));
        view->gameObject()->addComponent<RectMask>();
        RectTransform* content = box("Content", view->transform(), {0, 0, 0, 0});
        // These replace the bottom-left anchors from box: the content spans the view's width and
        // hangs from its top edge. The zero in the size delta means no extra width, while the
        // height is 8 × 40 = 320.
        content->setAnchorMin({0, 1});
        content->setAnchorMax({1, 1});
        content->setPivot({0.5f, 1});
        content->setSizeDelta({0, 8 * 40});
        content->setAnchoredPosition({0, 0});
        auto* layout = content->gameObject()->addComponent<VerticalLayoutGroup>();
        layout->childControlWidth = true;
        // The group sets the rows' width but leaves their height at 40, and it does not spread
        // spare height among them, so eight rows fill the 320 exactly.
        layout->childControlHeight = false;
        layout->childForceExpandHeight = false;
        for (int i = 0; i < 8; ++i) {
            Image* row = image("Row", content->transform(), {0, 0, 150, 40}, i % 2 ? Color(0.2f, 0.4f, 0.8f, 1) : Color(0.8f, 0.3f, 0.3f, 1));
            text("Label", row->transform(), {8, 8, 120, 24}, (std::string("Row ") + std::to_string(i + 1)).c_str(), 14);
        }
        // The scroll area sits on the masked view, whose 130 pixels of height are the window onto
        // the content.
        scroll = view->gameObject()->addComponent<ScrollArea>();
        scroll->setContent(content);
        scroll->movementType = ScrollArea::MovementType::Clamped;

        // A group at half alpha over a yellow block.
        RectTransform* group = box("HalfGroup", c, {180, 20, 120, 140});
        // Alpha is set on the group and not on the block or the text, so the picture depends on
        // children taking it over from their parent.
        group->gameObject()->addComponent<CanvasGroup>()->setAlpha(0.5f);
        image("Yellow", group->transform(), {0, 0, 120, 140}, Color::yellow());
        text("GroupText", group->transform(), {6, 100, 110, 30}, "Half alpha", 16);

        // The render-texture preview.
        auto* previewImage = box("Preview", c, {330, 40, 128, 128})->gameObject()->addComponent<TextureImage>();
        previewImage->setTexture(preview);
    }

    std::shared_ptr<RenderTexture> preview;
    ScrollArea* scroll = nullptr;
};

TEST_F(UiScreenshotTest, UiMatchesTheReference) {
    buildScene();
    frame(1.0f / 60.0f);
    // The content is 320 high and the view 130, so 190 is hidden and half-way means an offset of
    // 95. Rows 4 and 5 then show whole, with 25 pixels each of rows 3 and 6, which exercises the
    // mask at both edges.
    scroll->setVerticalNormalizedPosition(0.5f);
    // Further frames bring the new scroll position into the picture before it is captured. The
    // fixed time step keeps runs alike.
    frames(2, 1.0f / 60.0f);
    auto shot = RenderSystem::instance().captureFrame();
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width(), 480);
    ASSERT_EQ(shot->height(), 270);

    const std::filesystem::path reference = std::filesystem::path(KART_SOURCE_DIR) / "tests/engine/render_gl/ui_screenshot.png";
    const char* update = std::getenv("KART_UPDATE_REFERENCES");
    // An unset variable gives a null pointer, which must be ruled out before a string is made from
    // it. Values other than 1 leave the reference alone.
    if (update && std::string(update) == "1") {
        // The check stands before the write, so a CI run fails with the stored file untouched. CI
        // counts as set even with an empty value.
        ASSERT_EQ(std::getenv("CI"), nullptr) << "references are never rewritten under CI";
        ASSERT_TRUE(shot->writePng(reference));
        // The run ends as skipped and not as passed, since nothing was compared.
        GTEST_SKIP() << "wrote " << reference;
    }
    auto expected = Texture::loadPng(reference);
    ASSERT_TRUE(expected) << "no reference at " << reference << " (KART_UPDATE_REFERENCES=1 writes it)";
    // The loops below use the fixed size 480×270 on both pictures, so a reference of another size
    // has to stop the test here.
    ASSERT_EQ(expected->width(), 480);
    ASSERT_EQ(expected->height(), 270);

    Texture diff(480, 270, TextureFormat::RGBA32);
    int beyond = 0;
    for (int y = 0; y < 270; ++y)
        for (int x = 0; x < 480; ++x) {
            const Color a = shot->getPixel(x, y), b = expected->getPixel(x, y);
            // The largest difference among red, green and blue, in byte steps; alpha is ignored.
            const float d = std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)}) * 255.0f;
            // The half step leaves room for float error: bytes 128 and 136 differ by 8 and pass,
            // 128 and 137 differ by 9 and count.
            const bool off = d > 8.5f;
            beyond += off ? 1 : 0;
            // Pixels that match are kept at 30% brightness, so the red ones stand out while their
            // place in the scene can still be seen.
            diff.setPixel(x, y, off ? Color::red() : Color(a.r * 0.3f, a.g * 0.3f, a.b * 0.3f, 1.0f));
        }
    // 129600 pixels / 200 = 648, and exactly 648 still passes.
    const int allowed = 480 * 270 / 200;  // 0.5%
    // The pictures are written before the check reports, so the files named in its message are
    // already there. A passing run writes neither.
    if (beyond > allowed) {
        const std::filesystem::path out(KART_BUILD_DIR);
        shot->writePng(out / "ui_screenshot_actual.png");
        diff.writePng(out / "ui_screenshot_diff.png");
    }
    EXPECT_LE(beyond, allowed) << "pixels beyond the tolerance; see ui_screenshot_actual.png and ui_screenshot_diff.png in "
                               << KART_BUILD_DIR;
}

}  // namespace ui_screenshot_tests
