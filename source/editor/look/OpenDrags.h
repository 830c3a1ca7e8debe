#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tharnly
{
    /**
        Ends the drag of every slider inside root that is still being dragged, as a mouse-up would, so each
        listener (a parameter attachment's host gesture above all) sees the end of its drag. A window that
        closes mid-drag calls it before its bindings go: JUCE's attachments do not end an open gesture when
        they or their slider are destroyed.
    */
    void endOpenDrags (juce::Component& root);
} // namespace tharnly
