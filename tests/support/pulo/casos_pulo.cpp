// The cases the check of the tests' main runs (confere_pulo.cmake), each alone or with others through a filter: how a
// run of a test executable ends when a test passed, skipped itself or failed.
#include <gtest/gtest.h>

TEST(Pulo, Passa)
{
    SUCCEED();
}

TEST(Pulo, Pula)
{
    GTEST_SKIP() << "this case cannot run here";
}

TEST(Pulo, Falha)
{
    ADD_FAILURE() << "the failure the check asks for";
}
