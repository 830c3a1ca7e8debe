#include "editor/look/OpenDrags.h"

namespace tharnly
{
    void endOpenDrags (juce::Component& root)
    {
        for (auto* child : root.getChildren())
        {
            // A slider ends its drag only on a mouse-up, which never comes to a slider that is going away.
            if (auto* slider = dynamic_cast<juce::Slider*> (child); slider != nullptr && slider->getThumbBeingDragged() >= 0)
            {
                const auto now = juce::Time::getCurrentTime();
                const juce::MouseEvent release (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys(),
                                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                                juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                                juce::MouseInputSource::defaultTiltY, slider, slider, now, {}, now, 1, true);
                slider->mouseUp (release);
            }

            endOpenDrags (*child);
        }
    }
} // namespace tharnly
