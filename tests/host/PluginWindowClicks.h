#pragma once

// Clicks inside a hosted plug-in's own window on the X server, sent with Xlib straight to the window under
// the point: parallel tests share the X server, and a pointer click could land in another test's window.

#include "HostedPlugin.h"

#include <optional>

#if THARNLY_HOST_X11
 #include <X11/Xlib.h>
 #include <X11/Xutil.h>
 #include <X11/extensions/Xcomposite.h>

namespace tharnly::host::testing
{
    /** The deepest mapped window under a point of a window, and the point in its coordinates; each window on
        the way down, the first included, is shown to the visitor. */
    template <typename Visitor>
    ::Window windowAt (Display* display, ::Window window, juce::Point<int>& position, Visitor&& visit)
    {
        for (;;)
        {
            visit (window);
            int x = 0, y = 0;
            ::Window child = 0;
            if (XTranslateCoordinates (display, window, window, position.x, position.y, &x, &y, &child) == 0 || child == 0)
                return window;
            ::Window unused = 0;
            XTranslateCoordinates (display, window, child, position.x, position.y, &x, &y, &unused);
            window = child;
            position = { x, y };
        }
    }

    inline ::Window windowAt (Display* display, ::Window window, juce::Point<int>& position)
    {
        return windowAt (display, window, position, [] (::Window) {});
    }

    /** The windows from a top-level window down to the deepest one under a point, for a failing test's report:
        each one's id, place, size, whether it is mapped and whether any client listens for its button presses. */
    inline juce::String describeWindowsAt (::Window topLevel, juce::Point<int> position)
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return "no display";

        juce::String description;
        windowAt (display, topLevel, position, [&] (::Window window)
                  {
                      XWindowAttributes attributes {};
                      if (XGetWindowAttributes (display, window, &attributes) == 0)
                          return;
                      description << juce::String::toHexString ((juce::int64) window) << " at " << attributes.x << "," << attributes.y << " "
                                  << attributes.width << "x" << attributes.height << (attributes.map_state == IsViewable ? " viewable" : " not viewable")
                                  << ((attributes.all_event_masks & ButtonPressMask) != 0 ? " takes presses" : " takes no presses") << " > ";
                  });
        XCloseDisplay (display);
        return description;
    }

    /**
        A click of the first button at a point of a top-level window, sent straight to the window under it
        (the plug-in's own, inside the host's). Other tests' windows on the same X server cannot take it, and
        the shared pointer is never moved. False until a window of the plug-in lies under the point.
    */
    inline bool clickInWindow (::Window topLevel, juce::Point<int> position)
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;

        auto target = windowAt (display, topLevel, position);
        const auto reached = target != topLevel;
        if (reached)
        {
            const auto root = DefaultRootWindow (display);
            int rootX = 0, rootY = 0;
            ::Window unused = 0;
            XTranslateCoordinates (display, target, root, position.x, position.y, &rootX, &rootY, &unused);

            XEvent event {};
            auto& button = event.xbutton;
            button.type = ButtonPress;
            button.display = display;
            button.window = target;
            button.root = root;
            button.time = CurrentTime;
            button.x = position.x;
            button.y = position.y;
            button.x_root = rootX;
            button.y_root = rootY;
            button.button = Button1;
            button.same_screen = True;
            XSendEvent (display, target, True, ButtonPressMask, &event);

            // The release goes out with the press, so the plug-in handles both in one read of its X connection.
            // While a press is held, JUCE's button asks whether the real pointer is over it (XQueryPointer), and
            // the real pointer is not where this click is: any drag or fake move the plug-in's own timers cause
            // meanwhile would let the button go up without a click. A user's pointer is on the button.
            button.type = ButtonRelease;
            button.state = Button1Mask;
            XSendEvent (display, target, True, ButtonReleaseMask, &event);
            XFlush (display);
        }
        XCloseDisplay (display);
        return reached;
    }

    /**
        Keeps a top-level window's pixels its own while it lives: the X server draws the window (and the
        plug-in's windows inside it) off screen, so reading it back gives its own pixels even where another
        test's window on the same X server lies over it. Without the Composite extension pixels are read
        from the screen as they stand.
    */
    class OwnWindowPixels
    {
    public:
        explicit OwnWindowPixels (::Window topLevelWindow)
            : display (XOpenDisplay (nullptr))
            , topLevel (topLevelWindow)
        {
            int eventBase = 0, errorBase = 0;
            if (display != nullptr && XCompositeQueryExtension (display, &eventBase, &errorBase))
            {
                // Redirection lasts as long as this connection does.
                XCompositeRedirectWindow (display, topLevel, CompositeRedirectAutomatic);
                XSync (display, False);
                redirected = true;
            }
        }

        ~OwnWindowPixels()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }

        /** The colour (0xRRGGBB) at a point of the top-level window, or nothing when it cannot be read. */
        std::optional<unsigned long> pixelAt (juce::Point<int> position) const
        {
            std::optional<unsigned long> colour;
            readArea ({ position.x, position.y, 1, 1 }, [&] (XImage& image) { colour = XGetPixel (&image, 0, 0) & 0xffffff; });
            return colour;
        }

        /** The window's pixels in an area, as an image: what a failing test saw. */
        juce::Image imageOf (juce::Rectangle<int> area) const
        {
            juce::Image picture;
            readArea (area, [&] (XImage& image)
                      {
                          picture = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
                          for (int y = 0; y < area.getHeight(); ++y)
                              for (int x = 0; x < area.getWidth(); ++x)
                                  picture.setPixelAt (x, y, juce::Colour ((juce::uint32) (0xff000000 | (XGetPixel (&image, x, y) & 0xffffff))));
                      });
            return picture;
        }

    private:
        template <typename Reader>
        void readArea (juce::Rectangle<int> area, Reader&& reader) const
        {
            if (display == nullptr)
                return;

            // The window's own pixmap holds what it shows; it is named afresh, as a resize replaces it.
            const auto drawable = redirected ? XCompositeNameWindowPixmap (display, topLevel) : topLevel;
            if (auto* image = XGetImage (display, drawable, area.getX(), area.getY(), (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap))
            {
                reader (*image);
                XDestroyImage (image);
            }
            if (redirected)
                XFreePixmap (display, drawable);
            XSync (display, False);
        }

        Display* display = nullptr;
        ::Window topLevel = 0;
        bool redirected = false;
    };
} // namespace tharnly::host::testing
#endif
