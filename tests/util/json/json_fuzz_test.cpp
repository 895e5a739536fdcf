/*
 * Runs the JSON parser's fuzz entry point on 20000 inputs. Each input starts as one of six seeds
 * and gets one to six random edits: a character inserted from the alphabet, a character erased, a
 * cut at a position, or a prefix of another seed spliced in. The test passes when every call
 * returns.
 */
#include "tests/util/json/fuzz/json_parser_fuzz.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

// A short deterministic run of the parser's fuzz target: seeds cut, spliced and mutated at random.
TEST(JsonParserFuzz, MutatedInputsNeitherCrashNorHang)
{
    const std::vector<std::string> seeds = {
        "{\"a\":[1,2.5,1e3,-0.0001,true,false,null,\"x\\u00e9\\n\"]}",
        "{a:b, 'c':'d', /* x */ e:[,], // y\n f:{g:{h:[[[]]]}}}",
        "[\"\\x41\\u12\", 'unterminated",
        "a.b[3].c[]",
        "{\"\\ud83d\\ude00\":\"\xf0\x9f\x98\x80\"}",
        "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
    };
    const std::string alphabet = "{}[]():,.'\"\\/*-+eE0123456789tfnulrsaxX \t\r\n\x01\xc3\xa9";
    // A fixed seed makes every run build the same inputs, so a failing input can be replayed.
    std::mt19937 rng(12345);
    for (int round = 0; round < 20000; ++round) {
        std::string input = seeds[rng() % seeds.size()];
        const int edits = 1 + static_cast<int>(rng() % 6);
        for (int e = 0; e < edits; ++e) {
            // pos may equal the size, so an insertion can append at the end; the erase case checks
            // for this before erasing.
            const size_t pos = input.empty() ? 0 : rng() % (input.size() + 1);
            switch (rng() % 4) {
            case 0: input.insert(pos, 1, alphabet[rng() % alphabet.size()]); break;
            case 1: if (pos < input.size()) input.erase(pos, 1); break;
            case 2: input = input.substr(0, pos); break;
            // Splices in at most 15 leading bytes of a seed, and none when the random length is
            // zero.
            case 3: input.insert(pos, seeds[rng() % seeds.size()].substr(0, rng() % 16)); break;
            }
        }
        FuzzJsonParser(reinterpret_cast<const uint8_t *>(input.data()), input.size());
    }
    SUCCEED();
}
