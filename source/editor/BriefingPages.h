#pragma once

#include "editor/CaseFileOverlay.h"

namespace tharnly::briefing
{
    /** The case the editor's briefing is filed under; its seen flag is "seen_QLN-001". */
    inline const juce::String caseId { "QLN-001" };
    inline const juce::String title { "THARNLY" };

    /** The five pages a first-time user reads, in order. */
    std::vector<CaseFileOverlay::Page> makePages();
} // namespace tharnly::briefing
