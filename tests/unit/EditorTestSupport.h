#pragma once

#include "EditorTestAccess.h"
#include "StateBlockHelpers.h"
#include "VaultTestSupport.h"
#include "processor/OrvexProcessor.h"

#include <memory>

namespace tharnly::testing
{
    /** A processor and its editor, in a temporary HOME. */
    class EditorFixture : public VaultSandbox
    {
    protected:
        void TearDown() override
        {
            closeEditor();
            VaultSandbox::TearDown();
        }

        OrvexEditor& openEditor()
        {
            closeEditor();
            editor.reset (dynamic_cast<OrvexEditor*> (processor.createEditorIfNeeded()));
            return *editor;
        }

        void closeEditor() { editor.reset(); }

        EditorTestAccess access() { return EditorTestAccess (*editor); }

        void setPlain (const juce::String& id, float value)
        {
            auto* parameter = processor.apvts.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        float plain (const juce::String& id) { return processor.apvts.getRawParameterValue (id)->load(); }

        OrvexProcessor processor;
        std::unique_ptr<OrvexEditor> editor;
    };
} // namespace tharnly::testing
