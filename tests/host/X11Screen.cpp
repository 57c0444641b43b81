/*
 * Reads the X display for window tests: captures a screen area as a JUCE image, counts top-level
 * windows owned by this process, and fakes a left click through XTest. Each call opens its own
 * display connection, closed on return. An installable handler counts X errors instead of ending
 * the process.
 */
#include "X11Screen.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <atomic>
#include <memory>

namespace orvenna::testing
{
namespace
{
std::atomic<int> errorsSeen { 0 };

// Returning 0 lets Xlib carry on; the default handler would end the process on the first error.
int countError (Display*, XErrorEvent*)
{
    ++errorsSeen;
    return 0;
}

struct DisplayCloser
{
    void operator() (Display* display) const { XCloseDisplay (display); }
};

// Reads _NET_WM_PID as one 32-bit CARDINAL; 0 when the property is missing or shaped otherwise,
// which never matches a real process id.
unsigned long windowProcessId (Display* display, Window window, Atom pidAtom)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    unsigned long pid = 0;

    if (XGetWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &remaining, &data)
            == Success
        && data != nullptr)
    {
        // Xlib hands format-32 property data back as longs, hence the unsigned long read.
        if (items == 1 && format == 32)
            pid = *reinterpret_cast<unsigned long*> (data);
        XFree (data);
    }
    return pid;
}

// A null name opens the display named by DISPLAY; the deleter closes it when the pointer goes out
// of scope.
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
            // Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7 of each pixel,
            // after masking with the image's channel masks.
            image.setPixelAt (x, y,
                              juce::Colour (static_cast<juce::uint8> ((pixel & captured->red_mask) >> 16),
                                            static_cast<juce::uint8> ((pixel & captured->green_mask) >> 8),
                                            static_cast<juce::uint8> (pixel & captured->blue_mask)));
        }
    }

    XDestroyImage (captured);
    return image;
}

int ownTopLevelWindowCount()
{
    const auto display = openDisplay();
    if (display == nullptr)
        return -1;

    Window rootReturn = 0, parentReturn = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Only direct children of the root are examined; count starts at 0, so a failed query yields
    // 0.
    XQueryTree (display.get(), DefaultRootWindow (display.get()), &rootReturn, &parentReturn, &children, &count);

    const auto pidAtom = XInternAtom (display.get(), "_NET_WM_PID", False);
    auto own = 0;
    for (unsigned int i = 0; i < count; ++i)
        own += windowProcessId (display.get(), children[i], pidAtom) == static_cast<unsigned long> (getpid()) ? 1 : 0;

    if (children != nullptr)
        XFree (children);
    return own;
}

} // namespace orvenna::testing

namespace orvenna::testing
{
bool clickScreenAt (juce::Point<int> position)
{
    const auto display = openDisplay();
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (display == nullptr || ! XTestQueryExtension (display.get(), &eventBase, &errorBase, &major, &minor))
        return false;

    // Screen -1 means the current screen; a press and release of button 1 follow, and XSync pushes
    // them to the server before the display closes.
    XTestFakeMotionEvent (display.get(), -1, position.x, position.y, CurrentTime);
    XTestFakeButtonEvent (display.get(), 1, True, CurrentTime);
    XTestFakeButtonEvent (display.get(), 1, False, CurrentTime);
    XSync (display.get(), False);
    return true;
}
} // namespace orvenna::testing
