// The briefing's text. Several lines carry em dashes, so every text is read as UTF-8.

#include "editor/BriefingPages.h"

namespace tharnly::briefing
{
    namespace
    {
        /** Paragraphs joined by one empty line, with no other line breaks. */
        juce::String paragraphs (std::initializer_list<const char*> texts)
        {
            // Takes raw char pointers so that the pages can pass plain literals, with the decoding
            // done in one place. An empty list gives an empty string.
            juce::StringArray joined;
            // Each text is decoded explicitly because an em dash is three bytes in UTF-8, which
            // juce::String's plain char constructor would not read as one character.
            for (const auto* text : texts)
                joined.add (juce::String::fromUTF8 (text));
            // The separator goes only between texts, never before the first or after the last:
            // three paragraphs get two breaks. Text appended to the result therefore has to bring
            // its own "\n\n".
            return joined.joinIntoString ("\n\n");
        }

        /** The sign-off sits well to the right, after this many spaces. */
        constexpr int signOffIndent = 42;
    } // namespace

    // Builds the whole list afresh on every call and keeps no state. The order of the entries
    // below is the order of the returned pages.
    std::vector<CaseFileOverlay::Page> makePages()
    {
        // The indent is 42 space characters rather than a measured distance, so how far right the
        // name lands depends on the font. It is built apart from the paragraphs because it is
        // already a juce::String, while paragraphs() accepts only char pointers.
        const auto signOff = juce::String::repeatedString (" ", signOffIndent) + juce::String::fromUTF8 ("— Quellan");

        // Each entry is a title followed by its body. A title with an em dash needs its own
        // fromUTF8, since only the bodies pass through paragraphs(); the pure ASCII titles can
        // stay bare literals. The last page adds the sign-off after its joined paragraphs, with
        // one empty line between, so a page placed after it would leave the sign-off in the middle
        // of the briefing.
        return {
            { "WHAT YOU ARE HOLDING",
              paragraphs ({ "THARNLY is an original vintage-inspired sampler degradation processor built around 12-bit texture, low-clock aliasing, varispeed movement, machine drift, noise, gate, and musical destruction.",
                            "Run anything through it — drums, bass, vocals, a full mix. It destroys beautifully.",
                            "Use MIX to blend processed with dry. Use DELTA to hear only what the processor is doing." }) },
            { juce::String::fromUTF8 ("THE FADERS — SPEED + PITCH"),
              paragraphs ({ "SAMPLER SPEED changes pitch and time together — like a real varispeed deck slowing down or speeding up. Everything moves.",
                            "PITCH shifts pitch only. Time stays fixed.",
                            "GLIDE controls how fast each fader reaches its target. Crank it up for slow pitch bends and lazy speed shifts.",
                            "Range: -24 to +24 semitones on both." }) },
            { juce::String::fromUTF8 ("THE VELL — BIT DEPTH + SAMPLE RATE"),
              paragraphs ({ "BIT DEPTH: 12-bit is the classic sweet spot. Go lower for heavy crunch. 4-bit is broken in the best way.",
                            "SAMPLE RATE: ~26k is the classic 12-bit sampler reference clock. Lower values introduce aliasing and lo-fi smear.",
                            "DRIVE pushes saturation before the converters. CRUNCH adds asymmetric harmonic distortion.",
                            "Press 12 / 26k to snap both to the classic settings instantly." }) },
            { "NOISE + GATE",
              paragraphs ({ "NOISE adds a vinyl-style noise floor.",
                            "THRESHOLD and RELEASE control the gate. Grab either and the gate arms itself. Raise THRESHOLD to gate everything below a certain level — tighten up loose material or create rhythmic chops.",
                            "NOISE SC: the noise bed rides the gate — hiss and crackle under the music while it plays, gone when it stops. Your signal itself passes unchopped.",
                            "JITTER SC: the wobble rides the gate the same way — instability while the track leans in, steady when it gets quiet.",
                            "Want the old noise-triggered stutter? Open the GATE/DELAY folder and set DETECTOR to Sidechain." }) },
            { "MACHINE DRIFT + THE MIX",
              paragraphs ({ "MACHINE DRIFT makes the plugin behave like aging hardware. Drive, sample rate, and tone wander independently on L and R.",
                            "DRIFT = amount.  MOTION = speed.  STEREO = how much L and R diverge.",
                            "HIGH PASS / LOW PASS shape the wet signal. TONE tilts the frequency balance. MIX blends wet and dry. OUTPUT is your final level.",
                            "You are now cleared for operation." })
                  + "\n\n" + signOff },
        };
    }
} // namespace tharnly::briefing
