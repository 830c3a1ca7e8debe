#pragma once

#include "EditorTestAccess.h"
#include "StateBlockHelpers.h"
#include "VaultTestSupport.h"
#include "editor/BriefingPages.h"
#include "editor/BriefingSettings.h"
#include "processor/OrvexProcessor.h"

#include <memory>

namespace tharnly::testing
{
    /** Deletes an editor as a host does: its processor is told first, as JUCE's plug-in wrappers tell it (an
        editor deleted without that trips JUCE's assertion in builds that keep them). */
    struct EditorDeleter
    {
        void operator() (juce::AudioProcessorEditor* editor) const
        {
            if (editor == nullptr)
                return;
            editor->processor.editorBeingDeleted (editor);
            delete editor;
        }
    };

    /** An editor a test opened, closed the host's way. */
    template <typename EditorType = juce::AudioProcessorEditor>
    using OpenedEditor = std::unique_ptr<EditorType, EditorDeleter>;

    /** A processor and its editor, in a temporary HOME whose user has been briefed already (the briefing
        would cover the panel): call forgetBriefing() before openEditor() to meet it. */
    class EditorFixture : public VaultSandbox
    {
    protected:
        void SetUp() override
        {
            VaultSandbox::SetUp();
            if (! IsSkipped() && ! HasFatalFailure())
            {
                ASSERT_TRUE (markBriefingSeen (briefing::caseId));
            }
        }

        static void forgetBriefing() { makeBriefingSettingsOptions().getDefaultFile().deleteFile(); }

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
        OpenedEditor<OrvexEditor> editor;
    };

    /** An editor open at scale 1 (window pixels are design units) on a processor prepared to play. */
    class PreparedEditorFixture : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            processor.prepareToPlay (48000.0, 512);
            processor.apvts.state.setProperty ("guiScaleUI", 1.0, nullptr);
            openEditor();
        }
    };
} // namespace tharnly::testing
