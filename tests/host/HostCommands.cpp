/*
 * Carries out the commands of a small VST3 host: describing a bundle, rendering an audio file
 * through it and listing the values of its programs. Each command parses its arguments first, then
 * loads the plug-in and does its work, and hands back a CommandResult with exit code, output and
 * error text instead of printing. Exit code 2 stands for a command line that could not be used, 1
 * for a failure while working. The helpers report a failure through an empty optional or false
 * plus a message in the caller's error string, which the command then copies into its result.
 */
#include "HostCommands.h"

#include "HostedPlugin.h"
#include "Vst3Probe.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>
#include <optional>

namespace tharnly::host
{
    namespace
    {
        /** Rates at which `info` reports latency and tail. */
        constexpr double infoSampleRates[] { 44100.0, 48000.0, 96000.0 };

        /** Block size used while `info` activates the plug-in. */
        constexpr int infoBlockSize = 512;

        /** Longest input the render holds in memory (a stereo float buffer of 1 GB), about 46 minutes at 48 kHz. */
        constexpr juce::int64 longestInput = juce::int64 { 1 } << 27;

        /** Largest block the render accepts. */
        constexpr int largestBlockSize = 1 << 16;

        /** A number that must be the whole token (strtod stops at the first character it cannot read). */
        std::optional<double> parseNumber (const juce::String& text)
        {
            // Surrounding spaces are dropped first, since strtod would skip leading ones but stop
            // at trailing ones and make "5 " look malformed.
            const auto trimmed = text.trim();
            if (trimmed.isEmpty())
                return std::nullopt;

            // The pointer refers to text held by trimmed, which therefore has to stay alive and
            // unchanged until end has been compared below.
            const auto* start = trimmed.toRawUTF8();
            char* end = nullptr;
            const auto value = std::strtod (start, &end);
            // Three ways to fail: nothing was read ("abc" leaves end at start), something is left
            // over ("12dB" stops at the d), or the value is not finite, as with "nan", "inf" or an
            // overflowing "1e999".
            if (end == start || *end != '\0' || ! std::isfinite (value))
                return std::nullopt;
            return value;
        }

        std::optional<int> parseWhole (const juce::String& text)
        {
            // Goes through parseNumber, so "2e3" gives 2000 while "5.5" is refused because its
            // floor is 5. The limit of 1.0e9 keeps the value inside the range of int (about
            // 2.1e9), without which the cast below would be undefined for large input.
            const auto value = parseNumber (text);
            if (! value.has_value() || *value != std::floor (*value) || std::abs (*value) > 1.0e9)
                return std::nullopt;
            return (int) *value;
        }

        juce::String channelSetText (const juce::AudioChannelSet& set)
        {
            // A disabled set has no channels, so it gets a word of its own instead of a count of
            // 0.
            if (set.isDisabled())
                return "none";
            return set.getDescription() + " (" + juce::String (set.size()) + " channels)";
        }

        juce::String kindText (const juce::AudioProcessorParameter& parameter)
        {
            // The step count is printed for discrete parameters alone; a two-way switch with two
            // steps reads "2 steps".
            if (! parameter.isDiscrete())
                return "continuous";
            return juce::String (parameter.getNumSteps()) + " steps";
        }

        /** Reads `--name value` options; `--set` collects every following `id=value` token. */
        struct RenderOptions
        {
            // Used when --bundle is not given; a --bundle on the command line replaces it.
            juce::File bundle = builtBundle();
            juce::File input, output, loadState, saveState;
            // Stays empty without --rate, and runRender then takes the rate of the input file.
            std::optional<double> sampleRate;
            int blockSize = 512;
            // Stays empty without --program, which is different from 0: an empty value leaves the
            // plug-in's program alone, while 0 picks the first one.
            std::optional<int> program;
            // The values stay text here because only runRender has the parameters they belong to.
            // settingOrder holds each ID once, and runRender walks it to apply the values in a
            // predictable order.
            juce::StringPairArray settings;
            juce::StringArray settingOrder;
            bool bypass = false;
            bool compensate = false;
            double bpm = 120.0;
            double tailSeconds = 0.0;
        };

        juce::File fileArgument (const juce::String& path)
        {
            // A relative path is resolved against the working directory; getChildFile returns an
            // absolute path as it is.
            return juce::File::getCurrentWorkingDirectory().getChildFile (path);
        }

        std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& arguments, juce::String& error)
        {
            // Starts from the defaults, so an option that is not named keeps its initial value.
            // When a single-value option is repeated, the last one wins.
            RenderOptions options;

            for (int i = 0; i < arguments.size(); ++i)
            {
                const auto& argument = arguments[i];
                const auto hasValue = i + 1 < arguments.size();
                // Moves the loop index on to the value and returns it, so each call consumes one
                // token. Call it once per value, and only after making sure a token follows; a
                // second call would swallow the next option.
                const auto next = [&] { return arguments[++i]; };

                // The two switches are handled before the check for a following token, because
                // they take no value and may be the last argument.
                if (argument == "--bypass")
                {
                    options.bypass = true;
                    continue;
                }
                if (argument == "--compensate")
                {
                    options.compensate = true;
                    continue;
                }
                // From here on every option needs a token after it. A last token such as "--rate"
                // is reported as missing its value, while a last token without dashes is reported
                // as unexpected.
                if (! hasValue)
                {
                    error = argument.startsWith ("--") ? "Missing value after " + argument : "Unexpected argument " + argument;
                    return std::nullopt;
                }

                if (argument == "--in")
                    options.input = fileArgument (next());
                else if (argument == "--out")
                    options.output = fileArgument (next());
                else if (argument == "--bundle")
                    options.bundle = fileArgument (next());
                else if (argument == "--load-state")
                    options.loadState = fileArgument (next());
                else if (argument == "--save-state")
                    options.saveState = fileArgument (next());
                else if (argument == "--rate")
                {
                    options.sampleRate = parseNumber (next());
                    if (! options.sampleRate.has_value() || *options.sampleRate < 8000.0 || *options.sampleRate > 768000.0)
                    {
                        error = "--rate needs a sample rate between 8000 and 768000 Hz";
                        return std::nullopt;
                    }
                }
                else if (argument == "--block")
                {
                    // Checked for a value before it is dereferenced, and kept between 1 and 65536,
                    // so later code can rely on a positive block size.
                    const auto block = parseWhole (next());
                    if (! block.has_value() || *block < 1 || *block > largestBlockSize)
                    {
                        error = "--block needs a whole number of samples from 1 to " + juce::String (largestBlockSize);
                        return std::nullopt;
                    }
                    options.blockSize = *block;
                }
                else if (argument == "--program")
                {
                    // Only the number's form is checked here. Whether the index exists depends on
                    // the loaded plug-in, so runRender checks its range, negative numbers
                    // included.
                    options.program = parseWhole (next());
                    if (! options.program.has_value())
                    {
                        error = "--program needs a program index";
                        return std::nullopt;
                    }
                }
                else if (argument == "--bpm")
                {
                    const auto bpm = parseNumber (next());
                    if (! bpm.has_value() || *bpm < 1.0 || *bpm > 999.0)
                    {
                        error = "--bpm needs a tempo between 1 and 999";
                        return std::nullopt;
                    }
                    options.bpm = *bpm;
                }
                else if (argument == "--tail")
                {
                    const auto tail = parseNumber (next());
                    if (! tail.has_value() || *tail < 0.0 || *tail > 600.0)
                    {
                        error = "--tail needs a number of seconds from 0 to 600";
                        return std::nullopt;
                    }
                    options.tailSeconds = *tail;
                }
                else if (argument == "--set")
                {
                    // Takes tokens up to the next one that starts with two dashes, so one --set
                    // can carry several settings. A negative value does not end the list, because
                    // its token starts with the ID: "drive=-3" is still a setting.
                    while (i + 1 < arguments.size() && ! arguments[i + 1].startsWith ("--"))
                    {
                        const auto setting = next();
                        // Splits at the first equals sign. The ID is trimmed and must not be
                        // empty, so "=5" is refused just like a token without an equals sign.
                        const auto id = setting.upToFirstOccurrenceOf ("=", false, false).trim();
                        if (! setting.containsChar ('=') || id.isEmpty())
                        {
                            error = "--set takes id=value, not " + setting;
                            return std::nullopt;
                        }
                        // A repeated ID keeps its first place in the order but takes the last
                        // value: "drive=3 bitDepth=5 drive=6" sets drive to 6 and then bitDepth to
                        // 5.
                        if (! options.settingOrder.contains (id))
                            options.settingOrder.add (id);
                        options.settings.set (id, setting.fromFirstOccurrenceOf ("=", false, false));
                    }
                }
                else
                {
                    error = "Unknown option " + argument;
                    return std::nullopt;
                }
            }

            // A default-constructed File has an empty path and so marks an option that was not
            // given. Whether the input can be read is found out later, when runRender opens it.
            if (options.input == juce::File() || options.output == juce::File())
            {
                error = "render needs --in and --out";
                return std::nullopt;
            }
            return options;
        }

        bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, int startSample, int numSamples,
                       double sampleRate, juce::String& error)
        {
            // An output stream on an existing file starts at its end in JUCE, so the old file is
            // removed first; otherwise the new WAV data would follow the old bytes.
            file.deleteFile();
            auto stream = file.createOutputStream();
            if (stream == nullptr)
            {
                error = "Cannot write " + file.getFullPathName();
                return false;
            }

            // 32-bit float keeps the plug-in's output exactly, overs included.
            constexpr int floatBits = 32;
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(),
                                                                                  floatBits, {}, 0));
            // On failure the stream still belongs to the unique_ptr, which closes it on return.
            // That is why release() comes only after this check: releasing earlier would leak the
            // stream.
            if (writer == nullptr)
            {
                error = "Cannot make a WAV writer for " + file.getFullPathName();
                return false;
            }
            stream.release(); // the writer owns the stream now

            if (! writer->writeFromAudioSampleBuffer (audio, startSample, numSamples))
            {
                error = "Writing " + file.getFullPathName() + " failed";
                return false;
            }
            // The writer is destroyed on return, and with it the stream. JUCE's WAV writer brings
            // the header up to date with the final length at that point, so the file is complete
            // only after this function has returned.
            return true;
        }
        /** The only option of `info` and `programs`: `--bundle P`. Nothing, with a message, for anything else. */
        std::optional<juce::File> bundleOption (const juce::String& command, const juce::StringArray& arguments, juce::String& error)
        {
            // Falls back to the built bundle when there are no arguments. A --bundle without a
            // path after it ends in the same error as an unknown argument.
            auto bundle = builtBundle();
            for (int i = 0; i < arguments.size(); ++i)
            {
                if (arguments[i] == "--bundle" && i + 1 < arguments.size())
                    bundle = fileArgument (arguments[++i]);
                else
                {
                    error = "Unknown " + command + " argument " + arguments[i] + "\n" + usageText();
                    return std::nullopt;
                }
            }
            return bundle;
        }
    } // namespace

    juce::String usageText()
    {
        // Also appended to the error messages for a bad command line. The defaults in it are
        // written by hand, so 512 for --block and 120 for --bpm have to be kept equal to the
        // initial values in RenderOptions; the 48000 for --rate is only an example.
        return "Usage:\n"
               "  tharnly_host info [--bundle Tharnly.vst3]\n"
               "  tharnly_host programs [--bundle Tharnly.vst3]\n"
               "  tharnly_host render --in in.wav --out out.wav [--bundle Tharnly.vst3] [--rate 48000] [--block 512]\n"
               "               [--set id=value ...] [--program N] [--load-state F] [--save-state F] [--bypass]\n"
               "               [--bpm 120] [--tail seconds] [--compensate]\n"
               "  tharnly_host [GoogleTest options]   runs the hosted tests\n"
               "\n"
               "render plays the file's samples at --rate (default: the file's own rate) without resampling,\n"
               "so a file at another rate comes out pitched. Values of --set are in the parameter's own units\n"
               "(dB, Hz, ms, semitones, percent, choice index, 0 or 1). The output is a 32-bit float WAV of the\n"
               "input's length plus the reported latency plus --tail; --compensate drops the latency at the start.\n"
               "The transport plays from zero at --bpm; rendering is offline (non-realtime).\n"
               "\n"
               "programs prints each program's values as a host reads them from a state saved with the program\n"
               "picked, one tab-separated line each: \"program\", index, name, then \"value\", program index,\n"
               "string ID, normalised value (0..1), the parameter's name as hosts show it.\n";
    }

    //==============================================================================
    CommandResult runInfo (const juce::StringArray& arguments)
    {
        // Works in two stages: first the module and its factory as probeModule reports them, then
        // a hosted instance for buses, timing, programs and parameters. The text grows line by
        // line, so a failure in either stage still returns what was found before it.
        CommandResult result;
        juce::String error;
        const auto chosenBundle = bundleOption ("info", arguments, error);
        if (! chosenBundle.has_value())
            return { 2, {}, error };
        const auto bundle = *chosenBundle;

        juce::String text;
        const auto line = [&text] (const juce::String& s) { text << s << "\n"; };

        line ("Bundle: " + bundle.getFullPathName());

        // The path and the exports are printed before the probe's error is looked at, so a bundle
        // that fails to probe still shows which entry points it has.
        const auto probe = probeModule (bundle);
        line ("Module: " + probe.binary.getFullPathName());
        juce::StringArray exports;
        // ModuleEntry and ModuleExit are the VST3 module functions on Linux, InitDll and ExitDll
        // those on Windows; GetPluginFactory is common to both. Only the names that are present go
        // into the line.
        for (const auto& [name, present] : { std::pair { "GetPluginFactory", probe.exportsGetPluginFactory },
                                             std::pair { "ModuleEntry", probe.exportsModuleEntry },
                                             std::pair { "ModuleExit", probe.exportsModuleExit },
                                             std::pair { "InitDll", probe.exportsInitDll },
                                             std::pair { "ExitDll", probe.exportsExitDll } })
            if (present)
                exports.add (name);
        line ("Exports: " + exports.joinIntoString (" "));

        if (probe.error.isNotEmpty())
        {
            result.exitCode = 1;
            result.error = probe.error;
            result.output = text;
            return result;
        }

        line ("Factory vendor: \"" + probe.vendor + "\", url \"" + probe.url + "\", e-mail \"" + probe.email
              + "\", flags 0x" + juce::String::toHexString (probe.factoryFlags));
        line ("Factory classes: " + juce::String ((int) probe.classes.size()));
        for (size_t i = 0; i < probe.classes.size(); ++i)
        {
            const auto& c = probe.classes[i];
            line ("  " + juce::String ((int) i) + ": \"" + c.category + "\" name \"" + c.name + "\" sub-categories \""
                  + c.subCategories + "\" vendor \"" + c.vendor + "\" version \"" + c.version + "\" sdk \"" + c.sdkVersion
                  + "\" cardinality " + juce::String (c.cardinality) + " flags " + juce::String (c.classFlags)
                  + " cid " + c.classId);
        }

        // Both are needed below: the description supplies manufacturer, version and category, the
        // instance everything that has to be asked of a running plug-in. If either is missing, the
        // factory lines collected so far are returned with the error.
        const auto description = describeBundle (bundle, error);
        auto hosted = loadPlugin (bundle, 48000.0, infoBlockSize, error);
        if (! description.has_value() || hosted == nullptr)
        {
            result.exitCode = 1;
            result.error = error;
            result.output = text;
            return result;
        }

        line ("Plug-in: \"" + hosted->getName() + "\" by \"" + description->manufacturerName + "\", version "
              + description->version + ", category \"" + description->category + "\", "
              + (description->isInstrument ? "instrument" : "effect"));
        line ("MIDI: " + juce::String (hosted->acceptsMidi() ? "accepts" : "no input") + ", "
              + (hosted->producesMidi() ? "produces" : "no output"));

        for (const auto isInput : { true, false })
            for (int busIndex = 0; busIndex < hosted->getBusCount (isInput); ++busIndex)
                if (const auto* bus = hosted->getBus (isInput, busIndex))
                    line (juce::String (isInput ? "Input" : "Output") + " bus " + juce::String (busIndex) + ": \"" + bus->getName()
                          + "\" " + channelSetText (bus->getCurrentLayout()) + (bus->isEnabledByDefault() ? ", active" : ""));

        // Tries the four combinations of mono and stereo with one input and one output bus. The
        // layouts are only asked about and not applied, so the bus lines above keep describing the
        // layout in use.
        juce::StringArray layouts;
        const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
        for (const auto& [in, out] : { std::pair { stereo, stereo }, std::pair { mono, mono }, std::pair { mono, stereo },
                                       std::pair { stereo, mono } })
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (in);
            layout.outputBuses.add (out);
            layouts.add (in.getDescription() + " to " + out.getDescription() + ": "
                         + (hosted->checkBusesLayoutSupported (layout) ? "accepted" : "refused"));
        }
        line ("Layouts: " + layouts.joinIntoString ("; "));

        for (const auto rate : infoSampleRates)
        {
            // Latency and tail are counted in samples and can change with the rate, so the plug-in
            // is activated anew for each one and both are read while it is active. Its resources
            // are released before the next rate is prepared.
            activate (*hosted, rate, infoBlockSize);
            const auto timing = queryProcessorTiming (*hosted);
            line ("At " + juce::String (rate, 0) + " Hz: latency " + juce::String (hosted->getLatencySamples()) + " samples, tail "
                  + (timing.has_value() ? juce::String (timing->tailSamples) + " samples" : juce::String ("unknown"))
                  + " (" + juce::String (hosted->getTailLengthSeconds(), 3) + " s)");
            hosted->releaseResources();
        }

        // The unit query may yield nothing; the list name is then left out and the line still
        // shows the program count and the current index.
        const auto units = queryUnits (*hosted);
        line ("Programs: " + juce::String (hosted->getNumPrograms()) + ", current " + juce::String (hosted->getCurrentProgram())
              + (units.has_value() && units->programListName.isNotEmpty() ? ", list \"" + units->programListName + "\"" : juce::String()));
        for (int program = 0; program < hosted->getNumPrograms(); ++program)
            line ("  " + juce::String (program).paddedLeft (' ', 2) + " " + hosted->getProgramName (program));

        const auto& parameters = hosted->getParameters();
        line ("Parameters: " + juce::String (parameters.size()) + " (index, string ID, VST3 ID, name, default, kind)");
        for (auto* parameter : parameters)
        {
            // The cast gives access to the ID the host uses for the parameter. A parameter of
            // another type gets an empty column instead of failing the listing.
            const auto* withId = dynamic_cast<const juce::HostedAudioProcessorParameter*> (parameter);
            auto stringId = stringIdOf (*parameter);
            // Without a string ID the parameter gets a label in brackets: the host's bypass is
            // recognised by comparing pointers, and the rest are shown as "(client)".
            if (stringId.isEmpty())
                stringId = parameter == hosted->getBypassParameter() ? "(host bypass)" : "(client)";
            // A normalised value from 0 to 1. It is printed twice, as the parameter's own text
            // with its label and as the bare number with six decimals.
            const auto defaultValue = parameter->getDefaultValue();
            line ("  " + juce::String (parameter->getParameterIndex()).paddedLeft (' ', 2) + " " + stringId.paddedRight (' ', 19) + " "
                  + (withId != nullptr ? withId->getParameterID() : juce::String()).paddedLeft (' ', 10) + "  \""
                  + parameter->getName (64) + "\"  default " + parameter->getText (defaultValue, 64) + " "
                  + parameter->getLabel() + " (" + juce::String (defaultValue, 6) + ")  " + kindText (*parameter));
        }

        result.output = text;
        return result;
    }

    //==============================================================================
    CommandResult runRender (const juce::StringArray& arguments)
    {
        // The order of the steps decides which value wins: the saved state goes in first, then the
        // program, then the --set values, each able to override the one before. Only then is the
        // plug-in activated for the render.
        CommandResult result;
        const auto fail = [&result] (const juce::String& message)
        {
            // Keeps an exit code that was set beforehand, so the 2 for a bad command line
            // survives, and uses 1 otherwise. It returns a copy of the result, which lets each
            // failing step leave with a single return.
            result.exitCode = result.exitCode == 0 ? 1 : result.exitCode;
            result.error = message;
            return result;
        };

        juce::String error;
        const auto parsed = parseRenderOptions (arguments, error);
        if (! parsed.has_value())
        {
            result.exitCode = 2;
            return fail (error + "\n" + usageText());
        }
        const auto& options = *parsed;

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (options.input));
        if (reader == nullptr)
            return fail ("Cannot read audio from " + options.input.getFullPathName());
        // Checked while the length is still 64 bits wide. The limit is 134,217,728 samples, so the
        // narrowing to int further down cannot overflow.
        if (reader->lengthInSamples > longestInput)
            return fail ("The input file is longer than " + juce::String (longestInput) + " samples");

        // A rate given with --rate wins over the file's. The samples are not resampled in either
        // case, so the choice changes pitch and duration.
        const auto sampleRate = options.sampleRate.value_or (reader->sampleRate);
        // Written as a negated comparison so that a NaN is refused as well; "sampleRate < 8000.0"
        // would let it through.
        if (! (sampleRate >= 8000.0))
            return fail ("The input file has no usable sample rate; give one with --rate");
        const auto inputLength = (int) reader->lengthInSamples;

        auto hosted = loadPlugin (options.bundle, sampleRate, options.blockSize, error);
        if (hosted == nullptr)
            return fail (error);
        // Set before any activation in this function, so the plug-in is already in offline mode
        // when it is prepared.
        hosted->setNonRealtime (true);

        if (options.loadState != juce::File())
        {
            juce::MemoryBlock state;
            if (! options.loadState.loadFileAsData (state) || state.isEmpty())
                return fail ("Cannot read a state from " + options.loadState.getFullPathName());
            hosted->setStateInformation (state.getData(), (int) state.getSize());
        }

        if (options.program.has_value())
        {
            // Refuses negative indices too. With 10 programs, 0 to 9 pass and 10 does not.
            if (! juce::isPositiveAndBelow (*options.program, hosted->getNumPrograms()))
                return fail ("--program takes an index from 0 to " + juce::String (hosted->getNumPrograms() - 1));
            hosted->setCurrentProgram (*options.program);

            // Let the program's own values come back through one empty block before --set values go in,
            // so they cannot overwrite them; activating again afterwards starts from the final settings.
            if (! activate (*hosted, sampleRate, options.blockSize))
                return fail ("The host was never told the plug-in's latency");
            flushParameterChanges (*hosted);
            hosted->releaseResources();
        }

        for (const auto& id : options.settingOrder)
        {
            auto* parameter = findParameter (*hosted, id);
            if (parameter == nullptr)
                return fail ("No parameter with the ID " + id);
            // The text is parsed only now that the parameter is known to exist, so an unknown ID
            // is reported before a malformed value. A number that setParameterInUnits turns down
            // gives the same message as text that is no number.
            const auto value = parseNumber (options.settings[id]);
            if (! value.has_value() || ! setParameterInUnits (*parameter, *value))
                return fail ("Not a value for " + id + ": " + options.settings[id]);
        }

        // Activated after all the settings are in, and the latency is read after that, because the
        // buffer length and the trimming below both depend on it.
        if (! activate (*hosted, sampleRate, options.blockSize))
            return fail ("The host was never told the plug-in's latency");
        const auto latency = hosted->getLatencySamples();
        const auto tailLength = juce::roundToInt (options.tailSeconds * sampleRate);

        // The extra latency gives the delayed end of the input room to come out. With 48,000 input
        // samples, a latency of 64 and half a second of tail at 48 kHz, the buffer holds 48,000 +
        // 64 + 24,000 = 72,064 samples.
        juce::AudioBuffer<float> audio (2, inputLength + latency + tailLength);
        // A new AudioBuffer is not initialised. The read below fills only the first inputLength
        // samples, so without this the plug-in would be fed garbage during the latency and the
        // tail.
        audio.clear();
        if (reader->numChannels < 1)
            return fail ("The input file has no channels");
        // The first two channels are read; a mono file feeds both.
        reader->read (&audio, 0, inputLength, 0, true, true);

        RenderPlayHead playHead (sampleRate, options.bpm);
        // Processes in place: the buffer goes in as input and holds the output afterwards.
        processInBlocks (*hosted, audio, options.blockSize, options.bypass, &playHead);

        // Skipping the latency lines the output up with the input and shortens it by the same
        // amount: 72,064 samples with a latency of 64 leave 72,000, which is input plus tail.
        const auto start = options.compensate ? latency : 0;
        if (! writeWav (options.output, audio, start, audio.getNumSamples() - start, sampleRate, error))
            return fail (error);

        if (options.saveState != juce::File())
        {
            // Taken after the render, so it contains the loaded state, the program and the --set
            // values together. The WAV is already written by then and stays in place if saving the
            // state fails.
            juce::MemoryBlock state;
            hosted->getStateInformation (state);
            if (! options.saveState.replaceWithData (state.getData(), state.getSize()))
                return fail ("Cannot write the state to " + options.saveState.getFullPathName());
        }

        hosted->releaseResources();

        result.output << "Rendered " << (audio.getNumSamples() - start) << " samples at " << juce::String (sampleRate, 0) << " Hz in blocks of "
                      << options.blockSize << (options.bypass ? ", host bypass on" : "") << "; latency " << latency
                      << " samples" << (options.compensate ? " (removed)" : "") << "; program " << hosted->getCurrentProgram()
                      << " \"" << hosted->getProgramName (hosted->getCurrentProgram()) << "\"\n";
        return result;
    }

    //==============================================================================
    CommandResult runPrograms (const juce::StringArray& arguments)
    {
        juce::String error;
        const auto bundle = bundleOption ("programs", arguments, error);
        if (! bundle.has_value())
            return { 2, {}, error };

        // Each call makes a separate instance from the same bundle and leaves the reason in error
        // when it returns null.
        const auto load = [&bundle, &error] { return loadPlugin (*bundle, 48000.0, infoBlockSize, error); };
        // This instance is only asked for the number of programs; its own program is never
        // changed.
        const auto counter = load();
        if (counter == nullptr)
            return { 1, {}, error };
        const auto numPrograms = counter->getNumPrograms();

        juce::String text;
        for (int program = 0; program < numPrograms; ++program)
        {
            // A fresh instance for each program, so nothing an earlier pick left behind shows. Picking the
            // program an instance already holds changes nothing (a fresh one holds program 0): another goes
            // in first, so the program's own values are written.
            auto picker = load();
            // A failure part of the way through still returns the programs already listed,
            // together with the error.
            if (picker == nullptr)
                return { 1, text, error };
            // The remainder wraps the last program round to the first: with 10 programs, program 0
            // is preceded by 1 and program 9 would be preceded by 0.
            if (picker->getCurrentProgram() == program)
                picker->setCurrentProgram ((program + 1) % numPrograms);
            picker->setCurrentProgram (program);

            // What a host reads from the saved state: JUCE's hosting reads every value back after a load.
            auto reader = load();
            if (reader == nullptr)
                return { 1, text, error };
            // The state is the only thing passed from one instance to the other, so the values
            // printed below are those that survive saving and loading, not the ones the picker
            // holds in memory.
            juce::MemoryBlock state;
            picker->getStateInformation (state);
            reader->setStateInformation (state.getData(), (int) state.getSize());

            text << "program\t" << program << "\t" << picker->getProgramName (program) << "\n";
            for (auto* parameter : reader->getParameters())
            {
                // Parameters without a string ID are left out, since the lines identify a value by
                // that ID. Nine decimals keep neighbouring float values just below 1 distinct, as
                // they lie only about 0.00000006 apart.
                const auto stringId = stringIdOf (*parameter);
                if (stringId.isNotEmpty())
                    text << "value\t" << program << "\t" << stringId << "\t" << juce::String (parameter->getValue(), 9) << "\t"
                         << parameter->getName (1024) << "\n";
            }
        }
        return { 0, text, {} };
    }
} // namespace tharnly::host
