/*
 * Builds the table of factory programs, one row per program, and returns it as a new vector on
 * each call, with no state kept in between. Every row goes through makePreset, which copies its
 * arguments into a FactoryPreset and fills in the gate fields itself. Arguments are matched by
 * position alone, so the parameter list, the column header and the rows have to keep the same
 * order: two swapped numbers still compile and just give a different sound.
 */
#include "processor/FactoryPresets.h"

namespace tharnly
{
    namespace
    {
        // For the snap, samplerLink and link columns. A bool converts to float without an error,
        // so one that slips into a number column becomes 1 or 0.
        constexpr bool on = true;
        constexpr bool off = false;

        // Field order: name, bitDepth, sampleRate, drive, crunch, samplerSpeed, modernPitch, speedGlide,
        // pitchGlide, snap, samplerLink, speedPitchLink, hpf, lpf, tone, jitter, mix, output, noise,
        // machineDrift, driftMotion, driftStereo, driftTone, gateThreshold, gateRelease, gateNoiseSC.
        FactoryPreset makePreset (const char* name,
                                  float bitDepth, float sampleRate, float drive, float crunch,
                                  float samplerSpeed, float modernPitch, float speedGlide, float pitchGlide,
                                  bool snap, bool samplerLink, bool speedPitchLink,
                                  float hpf, float lpf, float tone, float jitter, float mix, float output, float noise,
                                  float machineDrift, float driftMotion, float driftStereo, float driftTone)
        {
            // Starts from the defaults in the struct. A field added there but not assigned here
            // keeps its default in every program.
            FactoryPreset p;
            p.name = name;
            p.bitDepth = bitDepth;
            p.sampleRate = sampleRate;
            p.drive = drive;
            p.crunch = crunch;
            p.samplerSpeed = samplerSpeed;
            p.modernPitch = modernPitch;
            p.speedGlide = speedGlide;
            p.pitchGlide = pitchGlide;
            p.snap = snap;
            p.samplerLink = samplerLink;
            p.speedPitchLink = speedPitchLink;
            p.hpf = hpf;
            p.lpf = lpf;
            p.tone = tone;
            p.jitter = jitter;
            p.mix = mix;
            p.output = output;
            p.noise = noise;
            p.machineDrift = machineDrift;
            p.driftMotion = driftMotion;
            p.driftStereo = driftStereo;
            p.driftTone = driftTone;

            // The gate fields are the same in every program.
            p.gateThreshold = -60.0f;
            // No row can change the gate, as makePreset takes no arguments for it; a program with
            // its own gate needs new parameters and a value in each call. The stored threshold of
            // -60 is below the -59.5 limit, so programGateThreshold turns it into -80, the fully
            // open gate.
            p.gateRelease = 80.0f;
            p.gateNoiseSC = false;
            return p;
        }
    } // namespace

    // A row's place in the list is its program order, so one inserted in the middle moves all
    // later programs up by one. The first row repeats the defaults of FactoryPreset value for
    // value. As an example of the columns, "Pitch Drop Throw" has speed 0, pitch -12, speed glide
    // 50, pitch glide 120 and mix 40.
    std::vector<FactoryPreset> buildFactoryPresets()
    {
        // clang-format off
        return {
            //           name                      bits  rate    drv  crn  speed  pitch sGl  pGl  snap samplerLink link  hpf  lpf     tone  jit  mix  out  noise drift mot  ster dTone
            makePreset ("Classic 12/26",          12, 26040,  0, 20,   0,   0,  50,  40, on,  on,  off, 20, 12000,   0,  5, 100,  0, 0, 15, 25, 50,  0),
            makePreset ("Classic Speed Down",     12, 26040,  2, 30, -12,   0,  60,  40, on,  on,  off, 20,  9500, -15,  5, 100, -2, 0, 10, 20, 50,  0),
            makePreset ("Pitch Drop Throw",       12, 24000,  1, 25,   0, -12,  50, 120, on,  on,  off, 20,  8000, -20,  4,  40,  0, 2,  0, 25, 50,  0),
            makePreset ("Stretched But Tuned",    12, 26040,  3, 35, -12,  12,  80,  50, on,  on,  off, 20, 10000, -10,  6,  80, -1, 2, 20, 20, 50,  0),
            makePreset ("Fast Crunch Tuned Down", 12, 28000,  5, 50,  12, -12,  40,  40, on,  on,  off, 60, 14000,  15,  6, 100,  0, 0,  0, 25, 50,  0),
            makePreset ("Drum Machine Fall",      12, 26040,  4, 35, -12,   0,  80,  40, on,  on,  off, 20, 10500, -10,  5, 100, -2, 0, 15, 20, 50,  0),
            makePreset ("Vocal Case Drop",        12, 22000,  1, 25,   0, -12,  50, 150, off, on,  off, 20,  8500, -18,  4,  40,  0, 3,  0, 25, 50,  0),
            makePreset ("Breakbeat Tightener",    12, 26040,  3, 30,   5,  -3,  40,  40, on,  on,  off, 40, 12000,   5,  5, 100,  0, 0, 10, 30, 50,  0),
            makePreset ("Full Mix Vell",          12, 26040,  0, 12,   0,   0,  50,  40, on,  on,  off, 20, 14000,   0,  2,  10,  0, 0, 15, 25, 50,  0),
            makePreset ("Destroyed Loop",          8, 12000, 14, 75,   0,   0,  50,  40, on,  off, off, 30,  6000,  15, 10, 100, -5, 8, 30, 40, 50, 50),
            makePreset ("Machine Alive",          12, 26040,  2, 28,   0,   0,  60,  60, on,  on,  off, 20, 11000,   0,  6, 100, -1, 1, 40, 35, 50, 20),
            makePreset ("Old Sampler Bus",        12, 24000,  3, 22,  -2,   0,  80,  50, on,  on,  off, 25, 10000,  -8,  7, 100, -1, 2, 60, 15, 50, 40),
            makePreset ("Wide Vell",              12, 26040,  1, 18,   0,   0,  70,  50, on,  on,  off, 20, 13000,   0,  4, 100,  0, 0, 50, 30, 72, 10),
            makePreset ("Abused Circuit",          9, 18000,  8, 55,  -3,   0,  50,  40, on,  off, off, 30,  8500,  10,  8, 100, -2, 5, 80, 50, 50, 60),
            makePreset ("Full Mix Ghost",         12, 26040,  0, 10,   0,   0,  50,  40, on,  on,  off, 20, 15000,   0,  2,   8,  0, 0, 25, 20, 50,  0),
        };
        // clang-format on
    }
} // namespace tharnly
