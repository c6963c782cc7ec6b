#!/usr/bin/env bash
# Builds every fuzz/*_fuzz.cpp as a libFuzzer target with clang into
# build-fuzz/ (outside the CMake build). Run one with, for example:
#   mkdir -p fuzz/corpus-utf8 && build-fuzz/utf8_fuzz -max_total_time=120 fuzz/corpus-utf8
# The image target's seeds: /usr/bin/python3 fuzz/image_seeds.py fuzz/corpus-image
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build-fuzz"
mkdir -p "$out"
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$root")
# The runtime core (memory manager, raise, catch records) with the bottom
# layer (heap, exits, Unicode) is all the conversion routines and text
# loaders need.
# (The bottom layer's error exit restores the terminal, hence services/terminal.)
runtime_sources=("$root"/runtime/*.cpp "$root"/runtime/base/*.cpp "$root"/runtime/unicode/*.cpp
                 "$root"/services/terminal/*.cpp)
# Targets that need the whole core (datatypes, evaluator support, services
# and start-up) are listed here; they link zlib and libcrypto as the core does.
core_targets=(transcode_fuzz zepbin_fuzz)
core_sources=("${runtime_sources[@]}" "$root"/datatypes/*.cpp "$root"/evaluator/*.cpp
              "$root"/evaluator/compiled/*.cpp
              "$root"/services/*.cpp "$root"/services/bytes/*.cpp "$root"/services/zepbin/*.cpp
              "$root"/services/io/*.cpp "$root"/services/image/*.cpp "$root"/boot/startup.cpp)
# The image codecs need only the bottom layer and the codec libraries.
image_targets=(image_fuzz)
image_sources=("$root"/services/image/*.cpp)
# Targets of the bottom layer's byte services need only that layer.
base_targets=(lz_fuzz)
base_sources=("$root"/runtime/base/*.cpp "$root"/runtime/unicode/*.cpp "$root"/services/terminal/*.cpp
              "$root"/services/bytes/lz.cpp)
for target in "$root"/fuzz/*_fuzz.cpp; do
    name="$(basename "$target" .cpp)"
    if [[ " ${core_targets[*]} " == *" $name "* ]]; then
        clang++ "${flags[@]}" "$target" "${core_sources[@]}" -lpng16 -ljpeg -lgif -ltiff -lz \
            -lcrypto -o "$out/$name"
    elif [[ " ${image_targets[*]} " == *" $name "* ]]; then
        clang++ "${flags[@]}" "$target" "${image_sources[@]}" -lpng16 -ljpeg -lgif -ltiff -lz \
            -o "$out/$name"
    elif [[ " ${base_targets[*]} " == *" $name "* ]]; then
        clang++ "${flags[@]}" "$target" "${base_sources[@]}" -o "$out/$name"
    else
        clang++ "${flags[@]}" "$target" "${runtime_sources[@]}" -o "$out/$name"
    fi
done
# The LZ target's seed writer (a plain program): lz_seeds OUTPUT_DIR FILE...
clang++ -std=c++20 -O1 -I"$root" "$root/fuzz/lz_seeds.cpp" "${base_sources[@]}" -o "$out/lz_seeds"
