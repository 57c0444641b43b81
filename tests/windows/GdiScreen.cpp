/*
 * Copies a rectangle of the Windows desktop into a JUCE RGB image through GDI. The screen's device
 * context is blitted into a top-down 32-bit DIB section selected into a memory context, and each
 * pixel is converted from blue-green-red byte order. A failed call or an empty area yields a
 * default, invalid image. The bitmap and memory context are released whenever they were created.
 */
#include "GdiScreen.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace orvenna::testing
{

juce::Image captureScreenArea (juce::Rectangle<int> area)
{
    const auto width = area.getWidth();
    const auto height = area.getHeight();
    auto* screen = GetDC (nullptr);
    if (screen == nullptr || width <= 0 || height <= 0)
        return {};

    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    void* bits = nullptr;
    auto* memory = CreateCompatibleDC (screen);
    auto* bitmap = CreateDIBSection (screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    juce::Image image;

    if (memory != nullptr && bitmap != nullptr)
    {
        auto* previous = SelectObject (memory, bitmap);
        // CAPTUREBLT also copies layered windows; GdiFlush then makes sure the copy has landed in
        // bits before they are read.
        if (BitBlt (memory, 0, 0, width, height, screen, area.getX(), area.getY(), SRCCOPY | CAPTUREBLT))
        {
            GdiFlush();
            image = juce::Image (juce::Image::RGB, width, height, false);
            const auto* pixels = static_cast<const juce::uint8*> (bits); // blue, green, red, unused
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const auto* pixel = pixels + 4 * (y * width + x);
                    image.setPixelAt (x, y, juce::Colour (pixel[2], pixel[1], pixel[0]));
                }
        }
        SelectObject (memory, previous);
    }

    if (bitmap != nullptr)
        DeleteObject (bitmap);
    if (memory != nullptr)
        DeleteDC (memory);
    ReleaseDC (nullptr, screen);
    return image;
}

} // namespace orvenna::testing
