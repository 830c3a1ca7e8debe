#!/usr/bin/env bash
# What a host loads is what the plug-in runs and saves: runs pluginval, the validator plug-in makers test
# against, at strictness 10 on the built bundle, once per random seed, with every test on. pluginval is built
# from its sources in ../shared/pluginval (beside the checkout) into build-pluginval/; without them this
# proof is skipped.
#   scripts/pluginval.sh              the fixed seeds below
#   scripts/pluginval.sh 0x1f 42      those seeds instead
#   THARNLY_PLUGINVAL_SOURCES         another folder holding pluginval's sources and build.sh
# Ends with a line 'N passed, N failed' counting the seeds; a failing seed's log stays in build-pluginval/logs/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
sources="${THARNLY_PLUGINVAL_SOURCES:-$top/../shared/pluginval}"
pluginval_build="$top/build-pluginval"

# The first five once failed the state tests: a program the host picked came back over a state it loaded.
seeds=(0x35ca3c5 0x29d2fe 0xc4683f 0x67b5406 5 0x1 0x2a 0xbeef)
[ $# -gt 0 ] && seeds=("$@")

if [ ! -x "$sources/build.sh" ]; then
    echo "pluginval's sources are not at $sources: skipped"
    echo "0 passed, 0 failed"
    exit 0
fi

bash "$top/scripts/packages.sh"
configure_and_build
bundle="$build_dir/Tharnly_artefacts/Release/VST3/Tharnly.vst3"

if ! pluginval="$(bash "$sources/build.sh" "$pluginval_build/tool" | tail -n 1)" || [ ! -x "$pluginval" ]; then
    echo "0 passed, 1 failed (pluginval did not build)"
    exit 1
fi

# The editor tests open real windows: start_test_sandbox gives them an X server and a HOME of their own.
start_test_sandbox
logs="$pluginval_build/logs"
mkdir -p "$logs"

passed=0
failed=0
for seed in "${seeds[@]}"; do
    log="$logs/seed-$seed.log"
    if "$pluginval" --strictness-level 10 --random-seed "$seed" --validate "$bundle" > "$log" 2>&1; then
        passed=$((passed + 1))
        echo "seed $seed: passed"
    else
        failed=$((failed + 1))
        echo "seed $seed: FAILED (log: $log)"
        grep -E '^!!!|FAILED' "$log" | head -n 5 | sed 's/^/    /'
    fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
