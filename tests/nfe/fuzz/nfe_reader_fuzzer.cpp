/*
 * libFuzzer entry point that hands each input to FuzzLeitorNFe.
 */
#include "tests/nfe/fuzz/nfe_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzLeitorNFe(data, size);
    return 0;
}
