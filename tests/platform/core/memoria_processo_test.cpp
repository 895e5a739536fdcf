#include "platform/core/memoria_processo.h"

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace ombrexa;

namespace {
void *volatile guardado = nullptr;
}

#if defined(__GLIBC__)
// A document's buffers (a few megabytes) come from the heap and stay there once freed, ready for the next document,
// instead of a mapping made and undone for each one.
TEST(AjustaHeapDoProcesso, KeepsDocumentSizedBlocksInTheHeap)
{
    AjustaHeapDoProcesso();
    constexpr size_t kBloco = 6 * 1024 * 1024;
    const struct mallinfo2 antes = mallinfo2();
    void *bloco = std::malloc(kBloco);
    ASSERT_NE(bloco, nullptr);
    std::memset(bloco, 1, kBloco);
    guardado = bloco;
    const struct mallinfo2 usando = mallinfo2();
    EXPECT_EQ(usando.hblkhd, antes.hblkhd) << "o bloco ganhou um mapeamento próprio";
    EXPECT_GE(usando.arena, antes.arena + kBloco);
    std::free(guardado);
    guardado = nullptr;
    const struct mallinfo2 depois = mallinfo2();
    EXPECT_GE(depois.arena, antes.arena + kBloco) << "o heap devolveu o bloco ao sistema";
    EXPECT_GE(depois.fordblks, kBloco);
}
#endif
