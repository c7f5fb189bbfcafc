// The graphics device: the one object every 2D command draws through. It
// owns 65,536 sprites with their records, 16 screen slots (slot 0 is the
// background every frame starts from), 32 bitmap fonts and 32 render
// targets, the viewport, the transparent colours, the device alpha and the
// frame pacing. Numbers outside a table are ignored by every operation.
#pragma once

#include <sys/time.h>

#include <cstdint>

#include "core/grow_array.h"
#include "graphics/bitmap_font.h"
#include "graphics/sprite_texture.h"

// One record per sprite.
struct SpriteInfo {
    uint32_t handle = 0;
    uint32_t handle2 = 0;
    int16_t textureWidth = 0;  // divides polygon texture coordinates; -1 when empty
    int16_t textureHeight = 0;
    int16_t width = 0;  // the picture size; 0 when empty
    int16_t height = 0;
    int16_t frameWidth = 0;  // animation cell size, 0 when not cut into cells
    int16_t frameHeight = 0;
};

struct RenderTarget {
    int32_t unused[2] = {0, 0};
    int32_t sprite = 0;  // the sprite that receives the target's drawing
};

// A polygon vertex as the renderer reads it: position in viewport pixels,
// texture coordinates, colour 0..1 and alpha.
struct PolyVertex {
    float x, y, u, v, r, g, b, a;
};

class OpenGLRainbows {
public:
    static constexpr int32_t SpriteCount = 65536;
    static constexpr int32_t ScreenSlotCount = 16;
    static constexpr int32_t FontCount = 32;
    static constexpr int32_t RenderTargetCount = 32;
    // Holds the screen area an active render target covers.
    static constexpr int32_t ScratchSprite = 65503;
    static constexpr int32_t DefaultTransparentColour = 0x8000FF;

    OpenGLRainbows();
    virtual ~OpenGLRainbows();
    OpenGLRainbows(const OpenGLRainbows&) = delete;
    OpenGLRainbows& operator=(const OpenGLRainbows&) = delete;

    // ------------------------------------------------ open, frames, settings
    // Opens the display at width × height with a frame period of 1000/fps ms;
    // always 1.
    int open(const char* commandLine, int32_t width, int32_t height, int32_t bits, int32_t fps,
             int32_t option, int32_t fullScreenRequest);
    // Ends the active render target, flips, starts the next frame from
    // screen slot 0 or black, fills the depth buffer and waits for the frame
    // deadline. Returns the milliseconds waited plus 1.
    double endFrame();
    void setFrameRate(int32_t fps);
    int isActive() const { return 1; }
    int setFullScreen();
    int clearFullScreen();
    // The viewport of all 2D drawing and the renderer's 2D state; a width or
    // height below 1 means the whole screen.
    void setViewport(int32_t x, int32_t y, int32_t w, int32_t h);
    void setScreenSize(int32_t w, int32_t h);
    // Colour 0xBBGGRR treated as transparent by sprite loads, grabs, render
    // targets and font loads.
    void setTransparentColour(int32_t colour);
    void setDeviceOption(bool) {}
    // 3D text and sprites: nothing is drawn on this hand-held.
    void drawText3D(int32_t, const char*, float, float, float, float) {}
    void drawSprite3D(int16_t, float, float, float, float) {}
    // The device clock in milliseconds since the timer origin.
    double now() const;
    void resetTimer();

    // ------------------------------------------------------------- tables
    void clearSprite(int32_t sprite);
    void resetSprites();
    void releaseScreenSlot(int32_t slot);
    int loadFont(int32_t font, const char* file);
    void installDefaultFont(int32_t font);
    // The entries of a number, or null outside its table.
    SpriteTexture* spriteTexture(int32_t sprite);
    SpriteInfo* info(int32_t sprite);
    SpriteTexture* screenSlot(int32_t slot);
    BitmapFont* font(int32_t font);

    // ------------------------------------------------------------ drawing
    void drawSprite(int32_t sprite, float x, float y);
    void drawSpriteStretch(int32_t sprite, float x, float y, float w, float h);
    void drawSpriteRotZoom(int32_t sprite, float x, float y, float angle, float zoom);
    void setAnimFrameSize(int32_t sprite, int32_t frameWidth, int32_t frameHeight);
    void drawAnimFrame(int32_t sprite, int32_t frame, float x, float y);
    void drawAnimRotZoom(int32_t sprite, int32_t frame, float x, float y, float angle, float zoom);
    void drawAnimStretch(int32_t sprite, int32_t frame, float x, float y, float w, float h);
    void drawScreenSlot(int32_t slot);
    void drawText(int32_t font, const char* text, float x, float y);
    void setPixel(float x, float y, uint32_t colour);
    uint32_t getPixel(int32_t x, int32_t y);
    void drawLine(float x1, float y1, float x2, float y2, uint32_t colour);
    void fillRect(float x, float y, float w, float h, uint32_t colour);
    int grabSprite(int32_t sprite, int32_t x, int32_t y, int32_t w, int32_t h);
    void grabScreenSlot(int32_t slot);
    void getSpriteSize(int32_t sprite, int32_t* w, int32_t* h);
    void getFontSize(int32_t font, int32_t* w, int32_t* h);
    int spriteCollision(int32_t sprite1, int32_t sprite2, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    int animCollision(int32_t sprite1, int32_t frame1, int32_t x1, int32_t y1, int32_t sprite2, int32_t frame2,
                      int32_t x2, int32_t y2);

    // Polygons through the software renderer.
    void bindSpriteTexture(int32_t sprite, int32_t unused1 = 0, int32_t unused2 = 0);
    void beginPoly(int32_t sprite);
    void addPolyVertex(int32_t x, int32_t y, float tx, float ty, uint32_t colour);
    void drawPoly();

    // Render targets: drawing that lands in a sprite.
    void createRenderTarget(int32_t target, int32_t sprite, int32_t w, int32_t h);
    void useRenderTarget(int32_t target);
    void endRenderTarget();

    // ------------------------------------------------- loading and saving
    // A picture file (BMP, else PNG) into a sprite with the colour key; 1/0.
    int loadSprite(int32_t sprite, const char* path, int32_t key);
    // A picture file into a screen slot, without colour key; 1/0 (a failure
    // keeps the slot's picture).
    int loadScreenSlot(int32_t slot, const char* path);
    // The transparent colour as the screen stores it: red << 24 | green << 16
    // | blue << 8 (0 for the colour 0 or an origin outside the screen).
    uint32_t probeKeyColour();
    // A PNG file (a name ending in ".png") or else a 24-bit BMP of a buffer
    // of B, G, R bytes; pixels of the transparent colour keep marking
    // transparency. 1/0; a failed write leaves no file.
    int writePicture(const char* file, const uint8_t* bgr, int32_t width, int32_t height, int32_t stride,
                     int32_t bufferRows, int topDown);
    int saveSprite(int32_t sprite, const char* file);
    int saveScreen(const char* file);

    // -------------------------------------------------------------- fields
    SpriteInfo* spriteInfo = nullptr;
    float alpha = 0.0f;
    RenderTarget renderTargets[RenderTargetCount];
    int32_t currentTarget = -1;
    SpriteTexture sprites[SpriteCount];
    SpriteTexture screenSlots[ScreenSlotCount];
    BitmapFont fonts[FontCount];
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsArgument = 0;  // the open's fourth argument, kept only
    uint8_t fullScreen = 0;
    int32_t option = 0;
    int32_t viewportX = 0;
    int32_t viewportY = 0;
    int32_t viewportW = 0;
    int32_t viewportH = 0;
    int32_t transparentColour = DefaultTransparentColour;
    int32_t fontColourKey = 0;
    uint8_t isOpen = 0;
    double nextDeadline = 0.0;
    double framePeriod = 0.0;
    timeval timerStart{};

private:
    // The top-left texture pixel of an animation cell, false when the
    // sprite has no cells, the picture is narrower than one cell or the
    // frame lies so far down the strip that its corner has no 32-bit row.
    bool cellCorner(int32_t sprite, int32_t frame, int32_t* sx, int32_t* sy);
    void drawCellQuad(int32_t sprite, int32_t frame, const float corners[4][2]);
};

extern OpenGLRainbows* DeviceInstance;

// The polygon being built, the sprite bound in the renderer (negative for
// none) and the address of the last pixel read (null when outside).
extern GrowArray<PolyVertex> PolyVertices;
extern int32_t BoundSprite;
extern uint16_t* LastPixelAddress;
