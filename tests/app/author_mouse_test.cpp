// iMouse in author mode, through the real event path: SDL mouse events pushed to the window's
// queue, taken by the platform's pump, made into iMouse for the picture and painted by a shader
// layer on the Mesa context, read back.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <string>

#include "app/AuthorMode.h"
#include "engine/ZYL_DemoEngine.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"
#include "support/recording/RecordingSceneEngine.h"

namespace {

using Mouse = std::array<float, 4>;

void push(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
    bool quit = false;
    int code = 0;
    while (platform::pumpMessage(quit, code)) {
    }
}

// The layer paints iMouse.xy on the left half and |iMouse.zw| with zw's sign (blue) on the right.
TEST(AuthorMouse, ButtonEventsReachTheShaderAsIMouse) {
    ASSERT_TRUE(testing_support::ensureGlWindow());
    testing_support::ScratchDir dir;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    testing_support::writeFile("m.frag", "void mainImage(out vec4 c, in vec2 f) {\n"
                                         "    vec2 v = f.x < 400.0 ? iMouse.xy : abs(iMouse.zw);\n"
                                         "    float held = f.x < 400.0 ? 0.0 : (iMouse.z > 0.0 ? 1.0 : 0.0);\n"
                                         "    c = vec4(v / 255.0, held, 1.0);\n"
                                         "}\n");
    recording::reset();
    auto engine = std::make_unique<DemoEngine>();
    shaders::ShaderSpec spec;
    spec.name = "m";
    spec.file = "m.frag";
    spec.post = true;
    spec.fadeIn = 1.0f;   // on at full alpha in one step
    engine->shaderLayers.beginLoad();
    engine->shaderLayers.add(spec, 800, 600);
    engine->shaderLayers.endLoad(nullptr, 0);
    engine->shaderLayers.fader(0).start();
    engine->shaderLayers.stepFaders(0);
    platform::resetInput();

    struct Step {
        Uint32 event;   // 0: none
        int x, y;       // window pixels from the top left
        Mouse want;     // iMouse
    } steps[] = {
        {0, 0, 0, {0, 0, 0, 0}},                                   // never pressed
        {SDL_MOUSEMOTION, 50, 50, {0, 0, 0, 0}},                   // moving without the button
        {SDL_MOUSEBUTTONDOWN, 10, 589, {10, 10, 10, 10}},          // picture y from the bottom
        {SDL_MOUSEMOTION, 100, 499, {100, 100, 10, 10}},           // dragged
        {SDL_MOUSEBUTTONUP, 120, 479, {120, 120, -10, -10}},       // let go: zw negative
        {SDL_MOUSEMOTION, 200, 200, {120, 120, -10, -10}},         // moving after: nothing
        {SDL_MOUSEBUTTONDOWN, 30, 579, {30, 20, 30, 20}},          // a new press
    };
    const shaders::FrameInputs in{engine->frameTime(), engine->spectrum, engine->tracks};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "event " << s.event << " at " << s.x << "," << s.y);
        if (s.event) push(s.event, s.x, s.y);
        author::followMouse(*engine, nullptr);
        const float* m = engine->shaderLayers.mouse;
        EXPECT_EQ((Mouse{m[0], m[1], m[2], m[3]}), s.want);
        testing_support::clearTo(0, 0, 0);
        engine->shaderLayers.drawPost(in);
        const auto xy = testing_support::readPixel(100, 300), zw = testing_support::readPixel(700, 300);
        EXPECT_EQ(xy[0], int(s.want[0]));
        EXPECT_EQ(xy[1], int(s.want[1]));
        EXPECT_EQ(zw[0], int(std::abs(s.want[2])));
        EXPECT_EQ(zw[1], int(std::abs(s.want[3])));
        EXPECT_EQ(zw[2], s.want[2] > 0 ? 255 : 0);
    }
    engine->shaderLayers.release();
    platform::resetInput();
    ASSERT_EQ(chdir(DEMO_BINARY_DIR), 0);
}

// A picture scaled into a window of another shape: window pixels to the picture's, inside it.
TEST(AuthorMouse, TheWindowsPixelsMapIntoThePicture) {
    struct Case {
        int windowW, windowH, pictureW, pictureH;
        int x, y;   // window, from the top left
        Mouse want;
    } cases[] = {
        {800, 600, 800, 600, 0, 599, {0, 0, 0, 0}},              // the bottom-left pixel
        {800, 600, 800, 600, 799, 0, {799, 599, 799, 599}},
        {1000, 600, 800, 600, 100, 599, {0, 0, 0, 0}},           // bars at the sides: x from 100
        {1000, 600, 800, 600, 10, 300, {0, 299, 0, 299}},        // on a bar: the picture's edge
        {1600, 1200, 800, 600, 801, 1, {400, 599, 400, 599}},    // twice the size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowW << "x" << c.windowH << " at " << c.x << "," << c.y);
        platform::MouseDrag m;
        m.pressed = m.held = true;
        m.x = m.downX = c.x;
        m.y = m.downY = c.y;
        const LetterBox box = fitFourThree(c.windowW, c.windowH);
        float out[4] = {1, 1, 1, 1};
        author::shaderMouse(m, box, c.pictureW, c.pictureH, c.windowH, out);
        EXPECT_EQ((Mouse{out[0], out[1], out[2], out[3]}), c.want);
    }
    float out[4] = {1, 1, 1, 1};
    author::shaderMouse(platform::MouseDrag{}, LetterBox{0, 0, 800, 600}, 800, 600, 600, out);
    EXPECT_EQ((Mouse{out[0], out[1], out[2], out[3]}), (Mouse{0, 0, 0, 0})) << "never pressed";
}

}  // namespace
