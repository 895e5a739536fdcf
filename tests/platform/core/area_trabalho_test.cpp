/*
 * Tests the desktop opener reached through AreaTrabalho(): a GravadorAreaTrabalho takes its place
 * while it lives and records each path given to Abre. On destruction it puts back whatever was
 * there before, so recorders nest like a stack.
 */
#include "platform/core/area_trabalho.h"

#include <gtest/gtest.h>

using namespace ombrexa;

TEST(AreaTrabalho, RecorderKeepsThePathsAndRestoresTheDefault)
{
    IAreaTrabalho *padrao = &AreaTrabalho();
    {
        GravadorAreaTrabalho gravador;
        EXPECT_EQ(&AreaTrabalho(), &gravador);
        EXPECT_TRUE(AreaTrabalho().Abre(QStringLiteral("/tmp/a b.pdf")));
        EXPECT_TRUE(AreaTrabalho().Abre(QStringLiteral("/tmp/pasta")));
        EXPECT_EQ(gravador.Abertos(), (QStringList{QStringLiteral("/tmp/a b.pdf"), QStringLiteral("/tmp/pasta")}));
        {
            // An inner recorder takes over only within its own scope.
            GravadorAreaTrabalho interno;
            EXPECT_EQ(&AreaTrabalho(), &interno);
        }
        EXPECT_EQ(&AreaTrabalho(), &gravador);
    }
    EXPECT_EQ(&AreaTrabalho(), padrao);
}

TEST(AreaTrabalho, WithoutADisplayNothingOpens)
{
    // No GUI application runs here: the default opener only reports the path.
    EXPECT_FALSE(AreaTrabalho().Abre(QStringLiteral("/tmp/nada.pdf")));
}
