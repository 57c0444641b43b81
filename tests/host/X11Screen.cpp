#include "X11Screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <memory>

namespace orvenna::testing
{
namespace
{
std::atomic<int> errorsSeen { 0 };

int countError (Display*, XErrorEvent*)
{
    ++errorsSeen;
    return 0;
}

struct DisplayCloser
{
    void operator() (Display* display) const { XCloseDisplay (display); }
};

std::unique_ptr<Display, DisplayCloser> openDisplay()
{
    return std::unique_ptr<Display, DisplayCloser> (XOpenDisplay (nullptr));
}
} // namespace

void installTolerantXErrorHandler()
{
    XSetErrorHandler (countError);
}

int xErrorCount()
{
    return errorsSeen.load();
}

juce::Image captureScreenArea (juce::Rectangle<int> area)
{
    const auto display = openDisplay();
    if (display == nullptr)
        return {};

    const auto root = DefaultRootWindow (display.get());
    auto* captured = XGetImage (display.get(), root, area.getX(), area.getY(), static_cast<unsigned> (area.getWidth()),
                                static_cast<unsigned> (area.getHeight()), AllPlanes, ZPixmap);
    if (captured == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false, juce::SoftwareImageType());
    for (int y = 0; y < area.getHeight(); ++y)
    {
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto pixel = XGetPixel (captured, x, y);
            image.setPixelAt (x, y, juce::Colour (static_cast<juce::uint8> ((pixel & captured->red_mask) >> 16),
                                                  static_cast<juce::uint8> ((pixel & captured->green_mask) >> 8),
                                                  static_cast<juce::uint8> (pixel & captured->blue_mask)));
        }
    }

    XDestroyImage (captured);
    return image;
}

int topLevelWindowCount()
{
    const auto display = openDisplay();
    if (display == nullptr)
        return -1;

    Window rootReturn = 0, parentReturn = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree (display.get(), DefaultRootWindow (display.get()), &rootReturn, &parentReturn, &children, &count);
    if (children != nullptr)
        XFree (children);
    return static_cast<int> (count);
}

} // namespace orvenna::testing
