#!/usr/bin/env bash
# Every proof the plug-in has beyond the ordinary tests, one after another: AddressSanitizer with UBSan,
# ThreadSanitizer, RealtimeSanitizer, the state fuzzer, pluginval at strictness 10 over fixed seeds,
# Debian's Ardour picking every program, the same Ardour in its real window resetting a program before
# Tharnly's window first opens and, when THARNLY_QTRACTOR names a Qtractor built with VST3
# (../shared/hosts/qtractor/build.sh), Qtractor reopening a saved session, picking programs through a MIDI
# track and its parameter form, and starting its transport with many instances. Each builds its own tree
# (build-asan/, build-tsan/, build-rtsan/, build-fuzz/, build-pluginval/; Ardour and Qtractor use build/); a cold run
# compiles JUCE several times, so expect it to take a while on a small machine. Ends with a line 'N passed, N failed' counting the proofs.
set -uo pipefail
scripts="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

passed=0
failed=0
proofs=("sanitize.sh asan" "sanitize.sh tsan" "rtsan.sh" "fuzz.sh" "pluginval.sh" "ardour.sh" "ardour-window.sh" "ardour-window.sh --window-pick")
[ -n "${THARNLY_QTRACTOR:-}" ] \
    && proofs+=("qtractor.sh $THARNLY_QTRACTOR" "qtractor-program.sh $THARNLY_QTRACTOR" "qtractor-transport.sh $THARNLY_QTRACTOR")
for proof in "${proofs[@]}"; do
    echo "=== $proof"
    # shellcheck disable=SC2086
    if bash "$scripts/"$proof; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $proof"
    fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
