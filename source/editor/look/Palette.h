#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tharnly
{
    /**
        The editor's colours, one constant per role (several share a value but stand for different things).
        All are opaque; a user that needs a translucent version keeps the red, green and blue and sets its
        own alpha. The section drawers and their knob looks use colours of their own.
    */
    namespace Palette
    {
        inline const juce::Colour background { 0xff0a0a0a };  // near-black ground, pop-up menus
        inline const juce::Colour black { 0xff000000 };       // the editor's own fill
        inline const juce::Colour band { 0xff050505 };        // header band top, tab strip band
        inline const juce::Colour steel { 0xff4a4a4a };       // vault drawer edge and drag zone
        inline const juce::Colour panel { 0xff080808 };       // combo faces, flat panel fill
        inline const juce::Colour amber { 0xffa08048 };       // secondary text and marks
        inline const juce::Colour highlight { 0xff1a1410 };   // highlighted menu item, lit button face
        inline const juce::Colour bronze { 0xff6a4820 };      // "ANALOG MOVEMENT", highlighted panel edge
        inline const juce::Colour blue { 0xff4e92bc };        // tab cursor lens, fade curves
        inline const juce::Colour thumbGold { 0xffc9a25a };   // gold bands of the drawn fader thumb
        inline const juce::Colour goldDim { 0xffc9a25a };     // combo arrows, unlit button text, waveform
        inline const juce::Colour buttonFace { 0xff0a0a0a };  // face of a text button that is off
        inline const juce::Colour thumbSteel { 0xff4a4a4a };  // ends of the drawn fader thumb
        inline const juce::Colour displayText { 0xffe9c46a }; // pitch display text
        inline const juce::Colour ledRim { 0xffe9c46a };      // outline of a lit LED button
        inline const juce::Colour inset { 0xff050403 };       // value boxes
        inline const juce::Colour textDim { 0xff6e5a34 };     // dim text and marks
        inline const juce::Colour gold { 0xffe9c46a };        // the main text colour
        inline const juce::Colour led { 0xffffd24a };         // the light of a lit LED button
        inline const juce::Colour brass { 0xff9a7430 };       // tab cursor handle, vault rivets
        inline const juce::Colour rule { 0xff2a2a2a };        // thin rules and dividers
        inline const juce::Colour faderFill { 0xff6a5a20 };   // fader fill from 0 to the value
        inline const juce::Colour buttonDark { 0xff141210 };  // vault buttons, the "0" reset buttons
        inline const juce::Colour outline { 0xff1a1a1a };     // combo outline, unlit LED outline
        inline const juce::Colour insetEdge { 0xff1a1815 };   // outline of value boxes
        inline const juce::Colour goldLine { 0xffd9a94a };    // tab cursor ring, vault header line
        inline const juce::Colour track { 0xff0a0a0a };       // the fader track
    } // namespace Palette
} // namespace tharnly
