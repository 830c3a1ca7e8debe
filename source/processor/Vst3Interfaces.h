#pragma once

// The interface headers of the VST3 SDK that JUCE carries, and the declaration of the SDK's EditController that
// JUCE's client controller is built on (its inline accessors only; nothing of it is defined here). They are not
// written to our warning flags.

#include <juce_core/juce_core.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wextra",
                                     "-Wnon-virtual-dtor",
                                     "-Wshadow",
                                     "-Wshadow-field",
                                     "-Wconversion",
                                     "-Wsign-conversion",
                                     "-Wextra-semi",
                                     "-Wzero-as-null-pointer-constant",
                                     "-Wunused-parameter",
                                     "-Wfloat-equal",
                                     "-Wcast-align",
                                     "-Winconsistent-missing-destructor-override",
                                     "-Wshadow-all",
                                     "-Wshorten-64-to-32",
                                     "-Wdeprecated",
                                     "-Wmissing-prototypes",
                                     "-Wpedantic")
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <public.sdk/source/vst/vsteditcontroller.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE
