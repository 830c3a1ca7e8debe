#include "processor/OrvexProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

namespace tharnly
{
    namespace
    {
        /** Written into every saved state; states without it predate the version field. */
        constexpr int currentStateVersion = 2;

        /** "VC2!" read as a little-endian 32-bit number: the framework's XML block magic. */
        constexpr juce::uint32 stateBlockMagic = 0x21324356;

        /** Magic and length field in front of the XML text. */
        constexpr int stateHeaderBytes = 8;

        /** A real state is a few kilobytes; anything above this is not one of ours. */
        constexpr int maxStateBytes = 1 << 20;

        /** Our states are the root and its parameter children; a later version may nest UI state far
            deeper. This leaves room for that and none for nesting that could overflow the parser's stack. */
        constexpr int maxStateDepth = 64;

        /** Far more than any element of a real state carries (the root has at most six); bounds the
            work of the first-one-counts attribute lookups. */
        constexpr int maxAttributesPerElement = 64;

        const juce::Identifier idAttribute { "id" };
        const juce::Identifier valueAttribute { "value" };
        const juce::Identifier currentPresetAttribute { "currentPreset" };
        const juce::Identifier stateVersionAttribute { "stateVersion" };

        //==============================================================================
        // A check of the raw text, made before the XML parser sees it: the parser recurses once per
        // nesting level and expands document-type entities, so deep nesting would overflow the stack.
        // Well-formed XML passes, with comments, CDATA and elements nested within the depth limit;
        // document types, named entities other than the predefined five, unquoted attributes, a
        // second root, deeper nesting and an element with a flood of attributes are refused.
        // Comments and CDATA are skipped exactly as the parser skips them, so both see one structure.
        using CharPointer = juce::String::CharPointerType;

        bool isNameChar (juce::juce_wchar c) noexcept
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == '_' || c == '-' || c == ':' || c == '.';
        }

        bool isSpace (juce::juce_wchar c) noexcept
        {
            return c == ' ' || c == '\t' || c == '\r' || c == '\n';
        }

        bool skipSpace (CharPointer& p) noexcept
        {
            auto skipped = false;
            while (isSpace (*p))
            {
                ++p;
                skipped = true;
            }
            return skipped;
        }

        bool skipName (CharPointer& p) noexcept
        {
            if (! isNameChar (*p))
                return false;
            while (isNameChar (*p))
                ++p;
            return true;
        }

        bool startsWith (CharPointer p, const char* ascii) noexcept
        {
            for (; *ascii != 0; ++ascii, ++p)
                if (*p != (juce::juce_wchar) (unsigned char) *ascii)
                    return false;
            return true;
        }

        /** Moves past the first occurrence of the terminator; false when there is none. */
        bool skipPast (CharPointer& p, const char* terminator) noexcept
        {
            const auto end = p.indexOf (juce::CharPointer_ASCII (terminator));
            if (end < 0)
                return false;
            p += end + (int) std::strlen (terminator);
            return true;
        }

        /** Only the five predefined entities and numeric character references of valid code points. */
        bool skipEntity (CharPointer& p) noexcept
        {
            ++p; // the ampersand

            for (auto* named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            {
                if (p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (named), (int) std::strlen (named)) == 0)
                {
                    p += (int) std::strlen (named);
                    return true;
                }
            }

            if (*p != '#')
                return false;
            ++p;

            const auto hex = (*p == 'x' || *p == 'X');
            if (hex)
                ++p;

            // At most 8 hex or 12 decimal digits, the lengths the parser itself reads.
            const auto maxDigits = hex ? 8 : 12;
            juce::int64 code = 0;
            int digits = 0;
            for (;; ++p)
            {
                const auto c = *p;
                const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue (c)
                                       : (c >= '0' && c <= '9' ? (int) (c - '0') : -1);
                if (digit < 0)
                    break;
                if (++digits > maxDigits)
                    return false;
                code = code * (hex ? 16 : 10) + digit;
            }

            constexpr juce::int64 lastCodePoint = 0x10ffff;
            if (digits == 0 || *p != ';' || code < 1 || code > lastCodePoint)
                return false;
            ++p;
            return true;
        }

        bool skipQuoted (CharPointer& p) noexcept
        {
            const auto quote = *p;
            if (quote != '"' && quote != '\'')
                return false;
            ++p;

            for (;;)
            {
                const auto c = *p;
                if (c == 0)
                    return false;
                if (c == quote)
                {
                    ++p;
                    return true;
                }
                if (c == '&')
                {
                    if (! skipEntity (p))
                        return false;
                    continue;
                }
                ++p;
            }
        }

        bool isPlainStateText (const juce::String& text)
        {
            auto p = text.getCharPointer();
            skipSpace (p);

            // The XML declaration, other processing instructions and comments before the root.
            for (;;)
            {
                const auto instruction = startsWith (p, "<?");
                if (! instruction && ! startsWith (p, "<!--"))
                    break;
                p += instruction ? 2 : 4;
                if (! skipPast (p, instruction ? "?>" : "-->"))
                    return false;
                skipSpace (p);
            }

            int depth = 0;
            auto rootClosed = false;

            for (;;)
            {
                const auto c = *p;

                if (c == 0)
                    return rootClosed;

                if (c == '<')
                {
                    // Comments anywhere, CDATA only inside the root.
                    if (startsWith (p, "<!--"))
                    {
                        p += 4;
                        if (! skipPast (p, "-->"))
                            return false;
                        continue;
                    }

                    if (startsWith (p, "<![CDATA["))
                    {
                        p += 9;
                        if (depth == 0 || ! skipPast (p, "]]>"))
                            return false;
                        continue;
                    }

                    if (p[1] == '/')
                    {
                        if (depth == 0)
                            return false;
                        p += 2;
                        if (! skipName (p))
                            return false;
                        skipSpace (p);
                        if (*p != '>')
                            return false;
                        ++p;
                        if (--depth == 0)
                            rootClosed = true;
                        continue;
                    }

                    if (rootClosed)
                        return false;

                    ++p;
                    if (! skipName (p))
                        return false;
                    if (++depth > maxStateDepth)
                        return false;

                    for (int attributes = 0;; ++attributes)
                    {
                        const auto spaced = skipSpace (p);

                        if (*p == '/' && p[1] == '>')
                        {
                            p += 2;
                            if (--depth == 0)
                                rootClosed = true;
                            break;
                        }

                        if (*p == '>')
                        {
                            ++p;
                            break;
                        }

                        if (! spaced || attributes >= maxAttributesPerElement || ! skipName (p))
                            return false;
                        skipSpace (p);
                        if (*p != '=')
                            return false;
                        ++p;
                        skipSpace (p);
                        if (! skipQuoted (p))
                            return false;
                    }
                    continue;
                }

                if (depth == 0)
                {
                    if (! isSpace (c))
                        return false;
                    ++p;
                    continue;
                }

                if (c == '&')
                {
                    if (! skipEntity (p))
                        return false;
                    continue;
                }

                ++p;
            }
        }

        /** Well-formed UTF-8 up to the first zero byte: no overlong forms, surrogates, code points
            beyond U+10FFFF or cut-off sequences. The framework's own check lets overlong forms
            through, and its strings then read them differently from one save and load to the next. */
        bool isStrictUtf8 (const char* text, int length) noexcept
        {
            const auto* p = reinterpret_cast<const unsigned char*> (text);
            const auto* end = p + length;

            while (p < end && *p != 0)
            {
                const auto lead = (juce::uint32) *p++;
                if (lead < 0x80u)
                    continue;

                int extra = 0;
                juce::uint32 code = 0, smallest = 0;
                if ((lead & 0xe0u) == 0xc0u)
                {
                    extra = 1;
                    code = lead & 0x1fu;
                    smallest = 0x80u;
                }
                else if ((lead & 0xf0u) == 0xe0u)
                {
                    extra = 2;
                    code = lead & 0x0fu;
                    smallest = 0x800u;
                }
                else if ((lead & 0xf8u) == 0xf0u)
                {
                    extra = 3;
                    code = lead & 0x07u;
                    smallest = 0x10000u;
                }
                else
                {
                    return false;
                }

                if (end - p < extra)
                    return false;
                for (int i = 0; i < extra; ++i)
                {
                    const auto next = (juce::uint32) *p++;
                    if ((next & 0xc0u) != 0x80u)
                        return false;
                    code = (code << 6) | (next & 0x3fu);
                }

                constexpr juce::uint32 lastCodePoint = 0x10ffffu, firstSurrogate = 0xd800u, lastSurrogate = 0xdfffu;
                if (code < smallest || code > lastCodePoint || (code >= firstSurrogate && code <= lastSurrogate))
                    return false;
            }
            return true;
        }

        //==============================================================================
        /** A decimal number with optional sign, fraction and exponent; anything else, or a value
            too large for a double, is not a number. */
        bool parseFiniteNumber (const juce::String& text, double& result)
        {
            auto p = text.getCharPointer();
            skipSpace (p);

            if (*p == '+' || *p == '-')
                ++p;

            int mantissaDigits = 0;
            while (*p >= '0' && *p <= '9')
            {
                ++p;
                ++mantissaDigits;
            }
            if (*p == '.')
            {
                ++p;
                while (*p >= '0' && *p <= '9')
                {
                    ++p;
                    ++mantissaDigits;
                }
            }
            if (mantissaDigits == 0)
                return false;

            if (*p == 'e' || *p == 'E')
            {
                ++p;
                if (*p == '+' || *p == '-')
                    ++p;
                if (! (*p >= '0' && *p <= '9'))
                    return false;
                while (*p >= '0' && *p <= '9')
                    ++p;
            }

            skipSpace (p);
            if (*p != 0)
                return false;

            const auto value = text.getDoubleValue();
            if (! std::isfinite (value))
                return false;

            result = value;
            return true;
        }

        /** Optional leading spaces and sign, then decimal digits; 0 when there are none. Saturates. */
        int parseLeadingInteger (const juce::String& text)
        {
            auto p = text.getCharPointer();
            while (*p == ' ')
                ++p;

            auto negative = false;
            if (*p == '+' || *p == '-')
            {
                negative = (*p == '-');
                ++p;
            }

            constexpr juce::int64 limit = std::numeric_limits<int>::max();
            juce::int64 value = 0;
            while (*p >= '0' && *p <= '9')
            {
                value = juce::jmin (limit + 1, value * 10 + (juce::int64) (*p - '0'));
                ++p;
            }

            return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), limit, negative ? -value : value);
        }

        //==============================================================================
        juce::XmlElement* findChildWithId (const juce::XmlElement& xml, const juce::String& id)
        {
            for (auto* child : xml.getChildIterator())
                if (child->compareAttribute (idAttribute, id))
                    return child;
            return nullptr;
        }

        bool hasChildWithId (const juce::XmlElement& xml, const juce::String& id)
        {
            return findChildWithId (xml, id) != nullptr;
        }

        /** Migration writer: the first child carrying the ID, or a new "PARAM" child, gets the value. */
        void setStateParam (juce::XmlElement& xml, const juce::String& id, double value)
        {
            auto* child = findChildWithId (xml, id);
            if (child == nullptr)
            {
                child = xml.createNewChildElement ("PARAM");
                child->setAttribute (idAttribute, id);
            }
            child->setAttribute (valueAttribute, value);
        }

        /** Migration reader: the first child carrying the ID, its value as a number, else the fallback. */
        double getStateParam (const juce::XmlElement& xml, const juce::String& id, double fallback)
        {
            if (const auto* child = findChildWithId (xml, id))
            {
                double value = 0.0;
                if (child->hasAttribute (valueAttribute) && parseFiniteNumber (child->getStringAttribute (valueAttribute), value))
                    return value;
            }
            return fallback;
        }

        /** Later children repeating an ID are dropped, so the migration and the parameters read the same one. */
        void dropDuplicateIds (juce::XmlElement& xml)
        {
            std::set<juce::String> seen;
            std::vector<juce::XmlElement*> duplicates;

            for (auto* child : xml.getChildIterator())
            {
                if (! child->hasAttribute (idAttribute))
                    continue;
                if (! seen.insert (child->getStringAttribute (idAttribute)).second)
                    duplicates.push_back (child);
            }

            for (auto* child : duplicates)
                xml.removeChildElement (child, true);
        }

        double defaultValueOf (const juce::RangedAudioParameter& parameter)
        {
            return (double) parameter.convertFrom0to1 (parameter.getDefaultValue());
        }

        /** A stored value that is not a finite number gives the parameter its default. */
        void replaceNonNumbers (juce::XmlElement& xml, juce::AudioProcessorValueTreeState& state)
        {
            for (auto* child : xml.getChildIterator())
            {
                if (! child->hasAttribute (valueAttribute))
                    continue;

                auto* parameter = state.getParameter (child->getStringAttribute (idAttribute));
                if (parameter == nullptr)
                    continue;

                double value = 0.0;
                if (! parseFiniteNumber (child->getStringAttribute (valueAttribute), value))
                    child->setAttribute (valueAttribute, defaultValueOf (*parameter));
            }
        }

        /** Every parameter leaves the load with a child that holds a value: a child without one
            gives the default, a missing child keeps the current value. Written out here because the
            framework would otherwise reset a parameter without a child to its default and save a
            child without a value until the parameter next moves. */
        void completeParameterChildren (juce::XmlElement& xml, juce::AudioProcessorValueTreeState& state,
                                        const juce::Array<juce::AudioProcessorParameter*>& parameters)
        {
            for (auto* child : xml.getChildIterator())
                if (! child->hasAttribute (valueAttribute))
                    if (auto* parameter = state.getParameter (child->getStringAttribute (idAttribute)))
                        child->setAttribute (valueAttribute, defaultValueOf (*parameter));

            juce::StringArray missing;
            for (auto* parameter : parameters)
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                    if (findChildWithId (xml, ranged->paramID) == nullptr)
                        missing.add (ranged->paramID);

            // The order a fresh tree lists them in: by ID, in code-point order.
            std::sort (missing.begin(), missing.end(), [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });

            for (const auto& id : missing)
            {
                auto* child = xml.createNewChildElement ("PARAM");
                child->setAttribute (idAttribute, id);
                const auto current = (double) state.getRawParameterValue (id)->load();
                child->setAttribute (valueAttribute, std::isfinite (current) ? current : defaultValueOf (*state.getParameter (id)));
            }
        }

        /** The tree the parameters bind to. Of repeated attributes the first counts, as it does for
            every reader above. */
        juce::ValueTree createTree (const juce::XmlElement& xml, const juce::Identifier& type)
        {
            juce::ValueTree tree (type);

            for (int i = 0; i < xml.getNumAttributes(); ++i)
            {
                const juce::Identifier name (xml.getAttributeName (i));
                if (! tree.hasProperty (name))
                    tree.setProperty (name, xml.getAttributeValue (i), nullptr);
            }

            for (auto* child : xml.getChildIterator())
                if (! child->isTextElement())
                    tree.appendChild (createTree (*child, child->getTagName()), nullptr);

            return tree;
        }

        /** Gives parameters that older versions lacked values derived from their older siblings. */
        void migrateState (const juce::XmlElement& loaded, juce::XmlElement& copy, int version)
        {
            const auto hadFeedbackR = hasChildWithId (loaded, "gateDelayFeedbackR");
            const auto hadTimeR = hasChildWithId (loaded, "gateDelayTimeR");
            const auto hadLink = hasChildWithId (loaded, "gateDelayLink");

            // The noise sidechain switch used to pick the noise detector by itself.
            if (version < 2 && ! hasChildWithId (loaded, "gateJitterSC"))
            {
                if (getStateParam (copy, "gateNoiseSC", 0.0) > 0.5)
                {
                    setStateParam (copy, "gateDetectorSource", 4.0); // "Noise"
                    setStateParam (copy, "gateNoiseSC", 0.0);
                }
            }

            // The echo's right channel used to follow the left.
            if (! hadFeedbackR)
                setStateParam (copy, "gateDelayFeedbackR", getStateParam (copy, "gateDelayFeedback", 0.0));

            if (! hadTimeR)
                setStateParam (copy, "gateDelayTimeR", getStateParam (copy, "gateDelayTime", 0.0));

            if (! hadLink)
            {
                constexpr double sameTimeTolerance = 0.0001; // ms
                const auto timesDiffer = hadTimeR
                                      && std::abs (getStateParam (copy, "gateDelayTimeR", 0.0) - getStateParam (copy, "gateDelayTime", 0.0)) > sameTimeTolerance;
                setStateParam (copy, "gateDelayLink", timesDiffer ? 0.0 : 1.0);
            }

            // States from before gain match load with it off, as they sounded.
            if (! hasChildWithId (loaded, "autoGain"))
                setStateParam (copy, "autoGain", 0.0);

            if (! hasChildWithId (loaded, "gateDelayDivisionR"))
                setStateParam (copy, "gateDelayDivisionR", getStateParam (copy, "gateDelayDivision", 0.0));
        }
    } // namespace

    //==============================================================================
    void OrvexProcessor::getStateInformation (juce::MemoryBlock& destData)
    {
        juce::ValueTree state;
        int program = 0;
        {
            // The values and the program they belong to, taken together.
            const juce::ScopedLock lock (stateLock);
            state = apvts.copyState();
            program = currentProgram.load();
        }
        state.setProperty (currentPresetAttribute, program, nullptr);
        state.setProperty (stateVersionAttribute, currentStateVersion, nullptr);

        if (const auto xml = state.createXml())
            copyXmlToBinary (*xml, destData);
    }

    void OrvexProcessor::setStateInformation (const void* data, int sizeInBytes)
    {
        loadStateBlock (data, sizeInBytes);
    }

    bool OrvexProcessor::loadStateBlock (const void* data, int sizeInBytes)
    {
        // A state block comes from a project file: refuse anything that cannot be ours before parsing.
        if (data == nullptr || sizeInBytes <= stateHeaderBytes || sizeInBytes > maxStateBytes)
            return false;

        const auto* bytes = static_cast<const char*> (data);
        if (juce::ByteOrder::littleEndianInt (bytes) != stateBlockMagic)
            return false;

        const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
        if (declaredLength <= 0)
            return false;

        const auto textLength = juce::jmin (declaredLength, sizeInBytes - stateHeaderBytes);
        const auto* textStart = bytes + stateHeaderBytes;
        if (! isStrictUtf8 (textStart, textLength))
            return false;

        const auto text = juce::String::fromUTF8 (textStart, textLength);
        if (! isPlainStateText (text))
            return false;

        const auto loaded = juce::parseXML (text);
        if (loaded == nullptr || ! loaded->getTagName().equalsIgnoreCase (stateType.toString()))
            return false;

        const auto version = loaded->hasAttribute (stateVersionAttribute)
                               ? parseLeadingInteger (loaded->getStringAttribute (stateVersionAttribute))
                               : 1;

        juce::XmlElement copy (*loaded);
        dropDuplicateIds (copy);
        replaceNonNumbers (copy, apvts);
        migrateState (*loaded, copy, version);
        completeParameterChildren (copy, apvts, getParameters());

        const auto hasPreset = loaded->hasAttribute (currentPresetAttribute);
        const auto lastProgram = juce::jmax ((int) factoryPresets.size() - 1, 0);
        const auto loadedProgram = juce::jlimit (0, lastProgram, parseLeadingInteger (loaded->getStringAttribute (currentPresetAttribute)));

        // The tree keeps our own type whatever case the stored root was written in.
        auto tree = createTree (copy, stateType);

        // One whole load: a load, a save or a program change on another thread comes before or after it.
        const juce::ScopedLock lock (stateLock);
        if (hasPreset)
            currentProgram.store (loadedProgram);
        skipNextProgramChange.exchange (! hasPreset);
        apvts.replaceState (tree);

        // The host reads every value again after a load by itself: a request left by a program it picked
        // before is dropped, and so are the values it left to announce, which the loaded state replaces. A host
        // that loads through the component alone is not told of the values by the client (it ignores changes
        // while it loads), and may read the controller back: show it the state.
        hostLink.dropHostReread();
        hostLink.dropPickedValues();
        hostLink.showValuesOnController();
        return true;
    }

    juce::var OrvexProcessor::getUiSetting (const juce::Identifier& key) const
    {
        const juce::ScopedLock lock (stateLock);
        return apvts.state.getProperty (key);
    }

    void OrvexProcessor::setUiSetting (const juce::Identifier& key, const juce::var& value)
    {
        const juce::ScopedLock lock (stateLock);
        apvts.state.setProperty (key, value, nullptr);
    }

    void OrvexProcessor::removeUiSetting (const juce::Identifier& key)
    {
        const juce::ScopedLock lock (stateLock);
        apvts.state.removeProperty (key, nullptr);
    }

} // namespace tharnly
