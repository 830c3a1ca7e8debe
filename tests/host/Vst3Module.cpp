/*
 * Opens a shared library with dlopen, checks its entry points and runs ModuleEntry, all in the
 * constructor; a failure is left as text in error. getFactory hands out a factory once that entry
 * has succeeded, and the destructor undoes the steps in reverse: ModuleExit, then dlclose.
 */
#include "Vst3Module.h"

#include <dlfcn.h>

namespace tharnly::host
{
    namespace
    {
        using GetFactoryFunction = Steinberg::IPluginFactory* (*) ();
        using ModuleEntryFunction = bool (*) (void*);
        using ModuleExitFunction = bool (*) ();
    } // namespace

    Vst3Module::Vst3Module (const juce::File& binary)
        : handle (dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL))
    {
        if (handle == nullptr)
        {
            error = "dlopen failed: " + juce::String::fromUTF8 (dlerror());
            return;
        }

        // Checked before the module is called, so the dlsym results used below, in getFactory and
        // in the destructor are not null.
        if (! (exports ("GetPluginFactory") && exports ("ModuleEntry") && exports ("ModuleExit")))
        {
            error = "The module lacks a Linux VST3 entry point";
            return;
        }

        // dlsym hands out data pointers; the module's entry points are functions.
        entered = reinterpret_cast<ModuleEntryFunction> (dlsym (handle, "ModuleEntry")) (handle);
        if (! entered)
            error = "ModuleEntry failed";
    }

    Vst3Module::~Vst3Module()
    {
        // Every factory reference is given back before the module is told to shut down.
        if (entered)
            reinterpret_cast<ModuleExitFunction> (dlsym (handle, "ModuleExit")) ();
        // Tested apart from entered: a module that lacks a symbol or refuses entry is still open
        // and needs closing.
        if (handle != nullptr)
            dlclose (handle);
    }

    bool Vst3Module::exports (const char* symbolName) const
    {
        return handle != nullptr && dlsym (handle, symbolName) != nullptr;
    }

    Steinberg::IPluginFactory* Vst3Module::getFactory() const
    {
        if (! entered)
            return nullptr;
        return reinterpret_cast<GetFactoryFunction> (dlsym (handle, "GetPluginFactory")) ();
    }
} // namespace tharnly::host
