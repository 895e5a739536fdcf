/*
 * libFuzzer entry point: passes each input to FuzzJsonParser and always returns 0.
 */
#include "tests/util/json/fuzz/json_parser_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzJsonParser(data, size);
    return 0;
}
