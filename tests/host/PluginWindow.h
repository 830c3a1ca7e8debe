#pragma once

#include "HostTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tharnly::host::testing
{
    /** A host's plug-in window: a desktop window holding the hosted editor. */
    struct PluginWindow
    {
        explicit PluginWindow (juce::AudioPluginInstance& instance)
            : editor (instance.createEditorIfNeeded())
        {
            if (editor == nullptr)
                return;
            window.setContentNonOwned (editor.get(), true);
            window.setUsingNativeTitleBar (true);
            window.setVisible (true);
        }

        ~PluginWindow()
        {
            // JUCE 7.0.5's X11 embedding (host side) answers a resize of the plug-in's window with a posted
            // call that holds a raw pointer to the embedding: it must run before the embedding goes, and no
            // later resize may post another.
            window.setVisible (false);
            window.clearContentComponent();
            if (editor != nullptr)
                letGoOfPluginWindows (*editor);
            settleMessages();
            editor.reset();
            settleMessages();
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor;
        juce::DocumentWindow window { "Tharnly", juce::Colours::black, 0, true };
    };
} // namespace tharnly::host::testing
