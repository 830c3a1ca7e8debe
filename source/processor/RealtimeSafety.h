#pragma once

/** Marks a function that must never allocate, lock, sleep or do I/O (the audio callbacks).

    Under clang this is the nonblocking function effect: clang checks the calls it can see at compile
    time, and a build with -fsanitize=realtime (scripts/rtsan.sh) aborts on any such call made while the
    function runs. Other compilers do not know the attribute, so it expands to nothing there.
    It goes after the parameter list, before override: void processBlock (...) THARNLY_NONBLOCKING override; */
#if defined(__clang__) && defined(__has_cpp_attribute)
    #if __has_cpp_attribute(clang::nonblocking)
        #define THARNLY_NONBLOCKING [[clang::nonblocking]]
    #endif
#endif

#ifndef THARNLY_NONBLOCKING
    #define THARNLY_NONBLOCKING
#endif
