/*
 * Pins the name, eight-second tail and lack of MIDI that a processor reports straight after
 * construction, before any prepareToPlay.
 */
#include "processor/OrvexProcessor.h"

#include <gtest/gtest.h>

using tharnly::OrvexProcessor;

TEST (ProcessorIdentity, NameTailAndMidi)
{
    OrvexProcessor processor;
    EXPECT_EQ (processor.getName(), "Tharnly");
    EXPECT_EQ (processor.getTailLengthSeconds(), 8.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
}
